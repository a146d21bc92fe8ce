// Reminder keeps its day in gladwick.conf without Qt, and Gladwick reads and
// writes the same file with QSettings: each side reads what the other wrote,
// and Reminder's write changes nothing but its one line.

#include "core/reminderrun.h"
#include "desktop/appconfig.h"
#include "desktop/userfolders.h"

#include "testsupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every key and value as QSettings reads the file, from a copy of its own:
// QSettings keeps what it read of a path and misses a change that keeps the size.
QMap<QString, QString> allValues(const QString &path)
{
    QMap<QString, QString> values;
    QTemporaryDir copy;
    const QString file = copy.filePath("copy.conf");
    testsupport::writeBytes(file, testsupport::readBytes(path));
    QSettings settings(file, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        values[key] = settings.value(key).toString();
    return values;
}

} // namespace

class TestReminderConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastRunWrittenBesideGladwicksKeys_data();
    void lastRunWrittenBesideGladwicksKeys();
    void readsWhatGladwickWrote();
    void reading_data();
    void reading();
    void unreadableFileIsLeftAlone();
};

void TestReminderConfig::lastRunWrittenBesideGladwicksKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("no reminder group") << QByteArray("[sync]\nurl=https://dav.example.org/\nuser=ann\n");
    QTest::newRow("day replaced") << QByteArray(
        "[reminder]\nbelated=false\nlastRun=2020-01-02\n\n[sync]\nauto=true\n");
    QTest::newRow("group before another") << QByteArray("[reminder]\nbelated=false\n\n[sync]\nauto=true\n");
    QTest::newRow("last line without its end") << QByteArray("[sync]\nauto=true\n\n[reminder]\nbelated=true");
    QTest::newRow("CR LF") << QByteArray("[reminder]\r\nlastRun=2020-01-02\r\n\r\n[sync]\r\nuser=ann\r\n");
    QTest::newRow("a key that only looks alike")
        << QByteArray("[reminder]\nlastRunBefore=x\n[sync]\nlastRun=kept\n");
}

void TestReminderConfig::lastRunWrittenBesideGladwicksKeys()
{
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString path = dir.filePath("gladwick.conf");
    if (!before.isEmpty())
        QVERIFY(testsupport::writeBytes(path, before));
    QMap<QString, QString> expected = before.isEmpty() ? QMap<QString, QString>{} : allValues(path);
    expected["reminder/lastRun"] = "2024-06-15";

    QVERIFY(gw::writeReminderLastRun(gw::pathBytes(path), {15, 6, 2024}));
    QCOMPARE(allValues(path), expected);
    QCOMPARE(gw::AppConfig(path).reminderLastRun(), QDate(2024, 6, 15));
    const QByteArray once = testsupport::readBytes(path);
    // The same day again leaves the file as it is.
    QVERIFY(gw::writeReminderLastRun(gw::pathBytes(path), {15, 6, 2024}));
    QCOMPARE(testsupport::readBytes(path), once);
    QVERIFY(gw::writeReminderLastRun(gw::pathBytes(path), {1, 7, 2024}));
    QCOMPARE(gw::AppConfig(path).reminderLastRun(), QDate(2024, 7, 1));
}

void TestReminderConfig::readsWhatGladwickWrote()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gladwick.conf");
    gw::AppConfig config(path);
    QVERIFY(config.setSyncUrl("https://dav.example.org/a b?c=\"d\""));
    QVERIFY(config.setReminderLastRun(QDate(2024, 2, 29)));
    QCOMPARE(gw::readReminderConfig(gw::pathBytes(path)).belated, true);
    QVERIFY(config.setBelatedReminders(false));
    const gw::ReminderConfig read = gw::readReminderConfig(gw::pathBytes(path));
    QVERIFY(read.lastRun == (gw::CalendarDate{29, 2, 2024}));
    QCOMPARE(read.belated, false);
    QVERIFY(!gw::belatedSince(read));
    QVERIFY(config.setBelatedReminders(true));
    QVERIFY(gw::belatedSince(gw::readReminderConfig(gw::pathBytes(path))) == (gw::CalendarDate{29, 2, 2024}));
}

void TestReminderConfig::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastRun"); // empty: none
    QTest::addColumn<bool>("belated");
    QTest::newRow("empty") << QByteArray() << "" << true;
    QTest::newRow("blanks around") << QByteArray("[reminder]\n lastRun = 2024-06-14 \nbelated = false\n")
                                   << "2024-06-14" << false;
    QTest::newRow("quoted") << QByteArray("[reminder]\nlastRun=\"2024-06-14\"\n") << "2024-06-14" << true;
    QTest::newRow("a day that does not exist")
        << QByteArray("[reminder]\nlastRun=2023-02-29\n") << "" << true;
    QTest::newRow("not a day") << QByteArray("[reminder]\nlastRun=yesterday\n") << "" << true;
    QTest::newRow("another group's keys")
        << QByteArray("[sync]\nlastRun=2024-06-14\nbelated=false\n") << "" << true;
    QTest::newRow("0 is off") << QByteArray("[reminder]\nbelated=0\n") << "" << false;
    QTest::newRow("FALSE is off") << QByteArray("[reminder]\nbelated=FALSE\n") << "" << false;
}

void TestReminderConfig::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastRun);
    QFETCH(bool, belated);
    const gw::ReminderConfig config = gw::parseReminderConfig(bytes.toStdString());
    QCOMPARE(config.lastRun ? QString::fromStdString(gw::isoDate(*config.lastRun)) : QString(), lastRun);
    QCOMPARE(config.belated, belated);
    // QSettings agrees.
    QTemporaryDir dir;
    QVERIFY(testsupport::writeBytes(dir.filePath("gladwick.conf"), bytes));
    const gw::AppConfig qt(dir.filePath("gladwick.conf"));
    QCOMPARE(qt.reminderLastRun().toString(Qt::ISODate), lastRun);
    QCOMPARE(qt.belatedReminders(), belated);
}

void TestReminderConfig::unreadableFileIsLeftAlone()
{
    QTemporaryDir dir;
    // A folder where the file would be: neither read nor replaced.
    const QString path = dir.filePath("gladwick.conf");
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!gw::writeReminderLastRun(gw::pathBytes(path), {15, 6, 2024}));
    QVERIFY(QFileInfo(path).isDir());
}

QTEST_MAIN(TestReminderConfig)
#include "test_reminderconfig.moc"
