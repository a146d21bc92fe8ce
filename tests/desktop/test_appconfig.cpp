// gladwick.conf: defaults while absent, created by the first change, every
// key read back by a fresh reader, other keys kept, failures leave the file.

#include "desktop/appconfig.h"
#include "desktop/userfolders.h"

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using gw::AppConfig;

class TestAppConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsWhileAbsent();
    void roundTrip_data();
    void roundTrip();
    void keepsOtherKeys();
    void failedWriteKeepsFile();
    void nonRegularFileReadsAsAbsent_data();
    void nonRegularFileReadsAsAbsent();
};

void TestAppConfig::defaultsWhileAbsent()
{
    QTemporaryDir dir;
    const gw::ProfileLayout profile{gw::pathBytes(dir.path()), {}, {}};
    QVERIFY(QDir().mkpath(gw::pathText(profile.settingsFolder())));
    AppConfig config = AppConfig::ofProfile(profile);
    QCOMPARE(config.path(), gw::pathText(profile.settingsFolder()) + "/gladwick.conf");
    QVERIFY(!config.reminderLastRun().isValid());
    QCOMPARE(config.belatedReminders(), true);
    QCOMPARE(config.syncUrl(), QString());
    QCOMPARE(config.syncUser(), QString());
    QCOMPARE(config.syncBook(), QString());
    QCOMPARE(config.autoSync(), false);
    // Setting a default is no change: still no file.
    QVERIFY(config.setBelatedReminders(true));
    QVERIFY(config.setAutoSync(false));
    QVERIFY(config.setSyncUrl(QString()));
    const QDir folder(gw::pathText(profile.settingsFolder()));
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    QVERIFY(config.setBelatedReminders(false));
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"gladwick.conf"});
    const QByteArray bytes = testsupport::readBytes(config.path());
    QVERIFY2(bytes.contains("[reminder]\nbelated=false\n"), bytes.constData());
}

void TestAppConfig::roundTrip_data()
{
    QTest::addColumn<QString>("text"); // for the three sync texts
    QTest::newRow("plain") << "https://dav.example.org/";
    QTest::newRow("INI's own characters") << "a,b;c=d [e] \"f\" #g \\h";
    QTest::newRow("blanks at the ends and non-ASCII") << "  Jürgen Ärger  ";
    QTest::newRow("a line break") << "one\ntwo";
}

void TestAppConfig::roundTrip()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath("gladwick.conf");
    {
        AppConfig config(path);
        QVERIFY(config.setReminderLastRun(QDate(2026, 2, 28)));
        QVERIFY(config.setBelatedReminders(false));
        QVERIFY(config.setSyncUrl(text));
        QVERIFY(config.setSyncUser(text + "u"));
        QVERIFY(config.setSyncBook(text + "b"));
        QVERIFY(config.setAutoSync(true));
    }
    const AppConfig reread(path);
    QCOMPARE(reread.reminderLastRun(), QDate(2026, 2, 28));
    QCOMPARE(reread.belatedReminders(), false);
    QCOMPARE(reread.syncUrl(), text);
    QCOMPARE(reread.syncUser(), text + "u");
    QCOMPARE(reread.syncBook(), text + "b");
    QCOMPARE(reread.autoSync(), true);
}

void TestAppConfig::keepsOtherKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gladwick.conf");
    // As a newer version might have left it.
    QVERIFY(testsupport::writeBytes(path, "[future]\nknob=7\n\n[sync]\nurl=https://old/\n"));
    AppConfig config(path);
    QCOMPARE(config.syncUrl(), QString("https://old/"));
    QVERIFY(config.setSyncUrl("https://new/"));
    QCOMPARE(config.value("future/knob").toString(), QString("7"));
    QCOMPARE(config.syncUrl(), QString("https://new/"));
    QVERIFY(!QFileInfo::exists(path + ".tmp"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"gladwick.conf"});
}

void TestAppConfig::failedWriteKeepsFile()
{
    QTemporaryDir dir;
    // The folder is a file: nothing can be written below it.
    QVERIFY(testsupport::writeBytes(dir.filePath("blocked"), "x"));
    AppConfig config(dir.filePath("blocked/gladwick.conf"));
    QVERIFY(!config.setAutoSync(true));
    QCOMPARE(config.autoSync(), false);
    QCOMPARE(testsupport::readBytes(dir.filePath("blocked")), QByteArray("x"));
}

void TestAppConfig::nonRegularFileReadsAsAbsent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("link to a pipe") << "link-fifo";
    QTest::newRow("link to an endless device") << "link-zero";
    QTest::newRow("folder") << "dir";
}

void TestAppConfig::nonRegularFileReadsAsAbsent()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("gladwick.conf");
    const QString pipe = dir.filePath("pipe");
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "link-fifo")
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0 && QFile::link(pipe, path));
    else if (kind == "link-zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else
        QVERIFY(QDir().mkpath(path));

    // A blocked or endless read would never come back; the default comes at once.
    QElapsedTimer clock;
    clock.start();
    const AppConfig config(path);
    QCOMPARE(config.belatedReminders(), true);
    QCOMPARE(config.syncUrl(), QString());
    QVERIFY(!config.reminderLastRun().isValid());
    QVERIFY2(clock.elapsed() < 2000, QByteArray::number(clock.elapsed()).constData());
}

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_appconfig.moc"
