// Every QObject subclass declared in a program header carries Q_OBJECT, so
// qobject_cast, its class name and its signals work for all of them.

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList programFolders = {"core",     "formats", "desktop", "gladwick",
                                    "reminder", "sync",    "cli",     "revscout"};

// Qt classes that are not QObjects, as far as this code derives from them.
const QStringList plainQtBases = {
    "QTreeWidgetItem", "QListWidgetItem", "QTableWidgetItem", "QStandardItem",      "QRunnable",
    "QSharedData",     "QGraphicsItem",   "QPaintDevice",     "QTextBlockUserData", "QEvent"};

struct Declaration {
    QString file;
    QString name;
    QStringList bases;
    bool hasMacro;
};

// Everything from "{" to its matching "}".
QString bodyAt(const QString &text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text.at(i) == u'{')
            ++depth;
        else if (text.at(i) == u'}' && --depth == 0)
            return text.mid(open, i - open + 1);
    }
    return text.mid(open);
}

QList<Declaration> declarations(const QString &sourceRoot)
{
    static const QRegularExpression head(
        QStringLiteral("\\b(?:class|struct)\\s+(\\w+)(?:\\s+final)?\\s*:\\s*([^{;()]+)\\{"));
    static const QRegularExpression access(QStringLiteral("\\b(public|protected|private|virtual)\\b"));
    const QDir root(sourceRoot);
    QList<Declaration> found;
    for (const QString &folder : programFolders) {
        if (!root.exists(folder))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.hpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString text = QString::fromUtf8(testsupport::readBytes(file));
            for (auto m = head.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                QStringList bases;
                for (QString base : match.captured(2).split(u',')) {
                    base.remove(access);
                    base = base.trimmed().section(u'<', 0, 0).section(QStringLiteral("::"), -1).trimmed();
                    bases << base;
                }
                const QString body = bodyAt(text, match.capturedEnd(0) - 1);
                found.push_back({root.relativeFilePath(file), match.captured(1), bases,
                                 body.contains(QLatin1String("Q_OBJECT"))});
            }
        }
    }
    return found;
}

QStringList missingMacro(const QString &sourceRoot)
{
    const QList<Declaration> all = declarations(sourceRoot);
    // A class is a QObject when a base is a Qt QObject class or one of ours.
    QStringList qobjects;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Declaration &d : all) {
            if (qobjects.contains(d.name))
                continue;
            for (const QString &base : d.bases) {
                const bool qtObject = base.startsWith(u'Q') && base.size() > 1 && base.at(1).isUpper() &&
                                      !plainQtBases.contains(base);
                if (qtObject || qobjects.contains(base)) {
                    qobjects << d.name;
                    grew = true;
                    break;
                }
            }
        }
    }
    QStringList faults;
    for (const Declaration &d : all)
        if (qobjects.contains(d.name) && !d.hasMacro)
            faults << d.file + QStringLiteral(": ") + d.name + QStringLiteral(" has no Q_OBJECT");
    return faults;
}

} // namespace

class TestQObjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyQObjectClassHasTheMacro();
    void plantedClass_data();
    void plantedClass();
};

void TestQObjects::everyQObjectClassHasTheMacro()
{
    QVERIFY2(!declarations(testsupport::sourceDir()).isEmpty(), "no class declarations found");
    const QStringList faults = missingMacro(testsupport::sourceDir());
    QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
}

void TestQObjects::plantedClass_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("fault");

    QTest::newRow("widget with macro") << "class A : public QWidget {\n    Q_OBJECT\npublic:\n};\n" << false;
    QTest::newRow("widget without") << "class A : public QWidget {\npublic:\n    void f() {}\n};\n" << true;
    QTest::newRow("final dialog without") << "class A final : public QDialog {\n};\n" << true;
    QTest::newRow("struct of QObject") << "struct A : QObject {\n};\n" << true;
    QTest::newRow("second base") << "class A : public Other, public QObject {\n};\n" << true;
    QTest::newRow("of our QObject class")
        << "class A : public QObject {\n    Q_OBJECT\n};\nclass B : public gw::A {\n};\n"
        << true;
    QTest::newRow("tree item") << "class A : public QTreeWidgetItem {\n};\n" << false;
    QTest::newRow("plain class") << "class A : public Base {\n};\n" << false;
    QTest::newRow("braces before the macro")
        << "class A : public QWidget {\n    void f() { if (x) { } }\n    Q_OBJECT\n};\n"
        << false;
}

void TestQObjects::plantedClass()
{
    QFETCH(QString, header);
    QFETCH(bool, fault);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(testsupport::writeBytes(tree.filePath(QStringLiteral("desktop/a.h")),
                                    "#pragma once\nnamespace gw {\n" + header.toUtf8() + "}\n"));
    QCOMPARE(missingMacro(tree.path()).size(), fault ? 1 : 0);
}

QTEST_APPLESS_MAIN(TestQObjects)
#include "test_qobjects.moc"
