// Every #include of the program folders against the layering. The table below
// is the rule: a folder includes its own files and what its row names, nothing
// else of ours. Folders not in the tree yet are skipped; a new folder is one row.

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Layer {
    QString folder;
    QStringList mayInclude; // folders, or single headers ("core/files.h")
    bool withoutQt;
};

const QList<Layer> &layers()
{
    static const QList<Layer> table = {
        {"core", {}, true},
        {"formats", {"core"}, true},
        {"platform", {}, false},
        {"desktop", {"core", "formats", "platform"}, false},
        {"gladwick", {"core", "desktop", "formats", "platform", "sync/syncstate.h"}, false},
        {"reminder", {"core", "desktop", "formats", "platform"}, false},
        {"sync", {"core", "formats", "desktop"}, false},
        {"cli", {"core", "formats"}, true},
        {"revscout",
         {"core/textrules.h", "core/slottable.h", "core/files.h", "core/languagecodes.h", "platform"},
         false},
    };
    return table;
}

struct Findings {
    QStringList faults; // "file:line: text"
    int filesRead = 0;
};

bool isSource(const QString &name)
{
    static const QRegularExpression suffix(QStringLiteral("\\.(h|hpp|cpp|cc)(\\.in)?$"));
    return suffix.match(name).hasMatch();
}

// The project path an include names, or nothing when it is not one of ours.
QString projectPath(const QDir &root, const QString &fileFolder, QChar quote, const QString &name)
{
    const QString relative = QDir::cleanPath(fileFolder + u'/' + name);
    const bool climbs = name.startsWith(QLatin1String("./")) || name.startsWith(QLatin1String("../"));
    QString path;
    if (climbs || (quote == u'"' && QFile::exists(root.filePath(relative))))
        path = relative;
    else
        path = QDir::cleanPath(name);
    const QString top = path.section(u'/', 0, 0);
    if (!path.contains(u'/') || top == QLatin1String("..") || !QFileInfo(root.filePath(top)).isDir())
        return {};
    return path;
}

Findings checkLayering(const QString &sourceRoot)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    static const QRegularExpression qtHeader(QStringLiteral("^Q[A-Za-z]"));
    const QDir root(sourceRoot);
    Findings found;
    for (const Layer &layer : layers()) {
        if (!root.exists(layer.folder))
            continue;
        QDirIterator it(root.filePath(layer.folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!isSource(file))
                continue;
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly)) {
                found.faults << root.relativeFilePath(file) + QStringLiteral(": unreadable");
                continue;
            }
            ++found.filesRead;
            const QString relativeFile = root.relativeFilePath(file);
            const QString fileFolder = QFileInfo(relativeFile).path();
            int lineNumber = 0;
            while (!in.atEnd()) {
                const QString line = QString::fromUtf8(in.readLine());
                ++lineNumber;
                const auto match = include.match(line);
                if (!match.hasMatch())
                    continue;
                const QChar quote = match.captured(1).at(0);
                const QString name = match.captured(2);
                const QString where =
                    relativeFile + u':' + QString::number(lineNumber) + QStringLiteral(": ");
                const QString path = projectPath(root, fileFolder, quote, name);
                if (path.isEmpty()) {
                    if (layer.withoutQt && quote == u'<' && qtHeader.match(name).hasMatch())
                        found.faults << where + layer.folder +
                                            QStringLiteral("/ uses no Qt, but includes <") + name + u'>';
                    continue;
                }
                const QString owner = path.section(u'/', 0, 0);
                if (owner == layer.folder || layer.mayInclude.contains(owner) ||
                    layer.mayInclude.contains(path))
                    continue;
                const QString allowed = layer.mayInclude.isEmpty()
                                            ? QStringLiteral("nothing of ours")
                                            : layer.mayInclude.join(QStringLiteral(", "));
                found.faults << where + layer.folder + QStringLiteral("/ includes \"") + path +
                                    QStringLiteral("\"; it may include ") + allowed;
            }
        }
    }
    return found;
}

} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sourceTreeFollowsTheLayers();
    void plantedInclude_data();
    void plantedInclude();
};

void TestLayering::sourceTreeFollowsTheLayers()
{
    const Findings found = checkLayering(testsupport::sourceDir());
    QVERIFY2(found.filesRead > 20, "the program folders were not found");
    QVERIFY2(found.faults.isEmpty(), qPrintable(u'\n' + found.faults.join(u'\n')));
}

void TestLayering::plantedInclude_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("fault");

    QTest::newRow("core: std") << "core/a.cpp"
                               << "#include <vector>" << false;
    QTest::newRow("core: own header plainly") << "core/a.cpp"
                                              << "#include \"files.h\"" << false;
    QTest::newRow("core: own header by path") << "core/a.cpp"
                                              << "#include \"core/files.h\"" << false;
    QTest::newRow("core: desktop") << "core/a.cpp"
                                   << "#include \"desktop/fonts.h\"" << true;
    QTest::newRow("core: desktop in a header") << "core/a.h"
                                               << "#include \"desktop/fonts.h\"" << true;
    QTest::newRow("core: desktop climbing") << "core/a.cpp"
                                            << "#include \"../desktop/fonts.h\"" << true;
    QTest::newRow("core: desktop spaced") << "core/a.cpp"
                                          << "  #  include <desktop/fonts.h>" << true;
    QTest::newRow("core: Qt") << "core/a.cpp"
                              << "#include <QString>" << true;
    QTest::newRow("core: Qt module path") << "core/a.cpp"
                                          << "#include <QtCore/QString>" << true;
    QTest::newRow("formats: core") << "formats/a.cpp"
                                   << "#include \"core/files.h\"" << false;
    QTest::newRow("formats: desktop") << "formats/a.cpp"
                                      << "#include \"desktop/fonts.h\"" << true;
    QTest::newRow("formats: libical") << "formats/a.cpp"
                                      << "#include <libical/ical.h>" << false;
    QTest::newRow("desktop: core") << "desktop/a.cpp"
                                   << "#include \"core/files.h\"" << false;
    QTest::newRow("desktop: Qt") << "desktop/a.cpp"
                                 << "#include <QWidget>" << false;
    QTest::newRow("desktop: generated own") << "desktop/a.cpp"
                                            << "#include \"desktop/buildsettings.h\"" << false;
    QTest::newRow("desktop: gladwick") << "desktop/a.cpp"
                                       << "#include \"gladwick/mainwindow.h\"" << true;
    QTest::newRow("gladwick: desktop") << "gladwick/a.cpp"
                                       << "#include \"desktop/fonts.h\"" << false;
    QTest::newRow("gladwick: reminder") << "gladwick/a.cpp"
                                        << "#include \"reminder/window.h\"" << true;
    QTest::newRow("gladwick: revscout") << "gladwick/a.cpp"
                                        << "#include \"revscout/window.h\"" << true;
    QTest::newRow("gladwick: tests") << "gladwick/a.cpp"
                                     << "#include \"tests/support/testsupport.h\"" << true;
    QTest::newRow("reminder: formats") << "reminder/a.cpp"
                                       << "#include \"formats/vcard.h\"" << false;
    QTest::newRow("sync: desktop") << "sync/a.cpp"
                                   << "#include \"desktop/fonts.h\"" << false;
    QTest::newRow("sync: gladwick") << "sync/a.cpp"
                                    << "#include \"gladwick/mainwindow.h\"" << true;
    QTest::newRow("cli: formats") << "cli/a.cpp"
                                  << "#include \"formats/vcard.h\"" << false;
    QTest::newRow("cli: desktop") << "cli/a.cpp"
                                  << "#include \"desktop/fonts.h\"" << true;
    QTest::newRow("cli: Qt") << "cli/a.cpp"
                             << "#include <QCoreApplication>" << true;
    QTest::newRow("revscout: text rules") << "revscout/a.cpp"
                                          << "#include \"core/textrules.h\"" << false;
    QTest::newRow("revscout: slot table") << "revscout/a.cpp"
                                          << "#include \"core/slottable.h\"" << false;
    QTest::newRow("revscout: files") << "revscout/a.cpp"
                                     << "#include \"core/files.h\"" << false;
    QTest::newRow("revscout: own") << "revscout/a.cpp"
                                   << "#include \"checkerwindow.h\"" << false;
    QTest::newRow("revscout: core language") << "revscout/a.cpp"
                                             << "#include \"core/language.h\"" << true;
    QTest::newRow("revscout: desktop") << "revscout/a.cpp"
                                       << "#include \"desktop/fonts.h\"" << true;
    QTest::newRow("platform: Qt") << "platform/a.cpp"
                                  << "#include <QWidget>" << false;
    QTest::newRow("platform: core") << "platform/a.cpp"
                                    << "#include \"core/files.h\"" << true;
    QTest::newRow("platform: desktop") << "platform/a.cpp"
                                       << "#include \"desktop/fonts.h\"" << true;
    QTest::newRow("desktop: platform") << "desktop/a.cpp"
                                       << "#include \"platform/centring.h\"" << false;
    QTest::newRow("revscout: platform") << "revscout/a.cpp"
                                        << "#include \"platform/centring.h\"" << false;
    QTest::newRow("commented out") << "core/a.cpp"
                                   << "// #include \"desktop/fonts.h\"" << false;
}

void TestLayering::plantedInclude()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(bool, fault);

    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    for (const Layer &layer : layers())
        QVERIFY(QDir(tree.path()).mkpath(layer.folder));
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("tests/support")));
    QVERIFY(testsupport::writeBytes(tree.filePath(QStringLiteral("core/files.h")), "#pragma once\n"));
    QVERIFY(
        testsupport::writeBytes(tree.filePath(QStringLiteral("revscout/checkerwindow.h")), "#pragma once\n"));
    QVERIFY(testsupport::writeBytes(tree.filePath(file), "#pragma once\n\n" + line.toUtf8() + '\n'));

    const Findings found = checkLayering(tree.path());
    if (!fault) {
        QVERIFY2(found.faults.isEmpty(), qPrintable(found.faults.join(u'\n')));
        return;
    }
    QCOMPARE(found.faults.size(), 1);
    QVERIFY2(found.faults.first().startsWith(file + QStringLiteral(":3: ")),
             qPrintable(found.faults.first()));
}

QTEST_APPLESS_MAIN(TestLayering)
#include "test_layering.moc"
