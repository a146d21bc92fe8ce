// The staged user guide: a page for every shipped language, every link and
// picture of a page found offline, inside the guide's own folder, and every
// option of the command line told in each page and in the man page.
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestHelpPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyLanguageHasAPage();
    void linksResolveOffline_data();
    void linksResolveOffline();
    void everyOptionIsDocumented();
};

void TestHelpPages::everyLanguageHasAPage()
{
    const QStringList languages =
        QDir(testsupport::stageDir() + "/data/language").entryList({"*.txt"}, QDir::Files, QDir::Name);
    QVERIFY(!languages.isEmpty());
    for (const QString &file : languages) {
        const QString page = testsupport::stageDir() + "/help/" + QFileInfo(file).completeBaseName() +
                             "/help-introduction.html";
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
    }
}

void TestHelpPages::linksResolveOffline_data()
{
    QTest::addColumn<QString>("page");
    const QDir help(testsupport::stageDir() + "/help");
    for (const QString &language : help.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(help.filePath(language + "/help-introduction.html")))
            QTest::newRow(qPrintable(language)) << help.filePath(language + "/help-introduction.html");
}

void TestHelpPages::linksResolveOffline()
{
    QFETCH(QString, page);
    const QString html = QString::fromUtf8(testsupport::readBytes(page));
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(html.contains("<meta charset=\"utf-8\">"));
    const QString guide = QDir::cleanPath(QFileInfo(page).absolutePath() + "/..");

    static const QRegularExpression reference(QStringLiteral("\\b(?:href|src)=\"([^\"]*)\""));
    static const QRegularExpression anchor(QStringLiteral("\\bid=\"([^\"]+)\""));
    QStringList ids;
    for (auto m = anchor.globalMatch(html); m.hasNext();)
        ids << m.next().captured(1);
    int pictures = 0;
    for (auto m = reference.globalMatch(html); m.hasNext();) {
        const QString target = m.next().captured(1);
        if (target.startsWith(u'#')) {
            QVERIFY2(ids.contains(target.mid(1)), qPrintable(target));
            continue;
        }
        QVERIFY2(!target.contains(u':'), qPrintable(target + " leaves the installed guide"));
        const QString file = QDir::cleanPath(QFileInfo(page).absolutePath() + u'/' + target);
        QVERIFY2(file.startsWith(guide + u'/') && QFileInfo(file).isFile(), qPrintable(target));
        if (target.endsWith(".png"))
            ++pictures;
    }
    QCOMPARE(pictures, 4);
}

void TestHelpPages::everyOptionIsDocumented()
{
    // The options as the installed command lists them, against the man page
    // (with its escaped hyphens) and the guide of every language.
    QProcess help;
    help.start(testsupport::stageDir() + "/gladwick", {"--help"});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*"));
    QStringList options;
    for (auto m = option.globalMatch(QString::fromUtf8(help.readAllStandardOutput())); m.hasNext();)
        options << m.next().captured();
    options.removeDuplicates();
    QVERIFY2(options.size() >= 11, qPrintable(options.join(u' ')));

    const QString manPage =
        QString::fromUtf8(testsupport::readBytes(testsupport::sourceDir() + "/packaging/gladwick.1"));
    const QDir guides(testsupport::stageDir() + "/help");
    const QStringList languages = guides.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList missing;
    for (const QString &name : options) {
        if (!manPage.contains(QString(name).replace(u'-', QLatin1String("\\-"))))
            missing << "man page: " + name;
        for (const QString &language : languages) {
            const QString page = guides.filePath(language + "/help-introduction.html");
            if (QFileInfo::exists(page) && !QString::fromUtf8(testsupport::readBytes(page)).contains(name))
                missing << language + ": " + name;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

QTEST_APPLESS_MAIN(TestHelpPages)
#include "test_helppages.moc"
