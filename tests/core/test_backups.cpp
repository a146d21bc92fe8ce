#include "core/backups.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using gw::BackupKind;
using gw::BackupStatus;

namespace {

QStringList backupNames(const QString &folder)
{
    QStringList names =
        QDir(folder + "/backups").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

gw::LocalTime at(int day, int hour = 9, int minute = 30, int second = 5)
{
    return {2026, 12, day, hour, minute, second};
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dailyOncePerDay();
    void keepsNewest_data();
    void keepsNewest();
    void keepsTheOneJustMade_data();
    void keepsTheOneJustMade();
    void throughListLink();
    void neverThroughLinks_data();
    void neverThroughLinks();
    void listing();
};

void TestBackups::dailyOncePerDay()
{
    QTemporaryDir dir;
    const QString list = dir.path() + "/list.txt";
    QCOMPARE(gw::makeBackup(list.toStdString(), BackupKind::Daily, at(24)).status,
             BackupStatus::NothingToCopy);
    QVERIFY(testsupport::writeBytes(list, QByteArray("1\r\nAnn\0x", 8)));

    const gw::BackupOutcome first = gw::makeBackup(list.toStdString(), BackupKind::Daily, at(24));
    QCOMPARE(first.status, BackupStatus::Made);
    QCOMPARE(QString::fromStdString(first.path), dir.path() + "/backups/list-2026-12-24.txt");
    QVERIFY(testsupport::writeBytes(list, "0\r\n"));
    QCOMPARE(gw::makeBackup(list.toStdString(), BackupKind::Daily, at(24, 23, 59, 59)).status,
             BackupStatus::AlreadyThere);
    QCOMPARE(backupNames(dir.path()), QStringList{"list-2026-12-24.txt"});
    QCOMPARE(testsupport::readBytes(dir.path() + "/backups/list-2026-12-24.txt"),
             QByteArray("1\r\nAnn\0x", 8));

    // Before a change: one per call, even within one second.
    QCOMPARE(gw::makeBackup(list.toStdString(), BackupKind::BeforeChange, at(24)).status, BackupStatus::Made);
    QCOMPARE(gw::makeBackup(list.toStdString(), BackupKind::BeforeChange, at(24)).status, BackupStatus::Made);
    QCOMPARE(backupNames(dir.path()), (QStringList{"list-2026-12-24-093005-2.txt",
                                                   "list-2026-12-24-093005.txt", "list-2026-12-24.txt"}));
}

void TestBackups::keepsNewest_data()
{
    QTest::addColumn<int>("kindNumber");
    QTest::addColumn<int>("made");
    QTest::addColumn<int>("kept");
    QTest::newRow("31 daily leave 30") << 0 << 31 << 30;
    QTest::newRow("30 daily stay") << 0 << 30 << 30;
    QTest::newRow("11 others leave 10") << 1 << 11 << 10;
}

void TestBackups::keepsNewest()
{
    QFETCH(int, kindNumber);
    QFETCH(int, made);
    QFETCH(int, kept);
    const auto kind = static_cast<BackupKind>(kindNumber);
    QTemporaryDir dir;
    const QString list = dir.path() + "/list.txt";
    QVERIFY(testsupport::writeBytes(list, "0\r\n"));
    // Backups of the other kind are counted apart.
    const BackupKind otherKind = kind == BackupKind::Daily ? BackupKind::BeforeChange : BackupKind::Daily;
    QCOMPARE(gw::makeBackup(list.toStdString(), otherKind, {2020, 1, 1, 0, 0, 0}).status, BackupStatus::Made);
    for (int i = 0; i < made; ++i) {
        const gw::LocalTime t{2026, 1 + i / 28, 1 + i % 28, 8, 0, 0};
        QCOMPARE(gw::makeBackup(list.toStdString(), kind, t).status, BackupStatus::Made);
    }
    const std::vector<gw::BackupInfo> backups = gw::listBackups(list.toStdString());
    QCOMPARE(int(backups.size()), kept + 1);
    // The oldest of the kind went; the one of the other kind stays.
    QCOMPARE(backups.back().time.year, 2020);
    const gw::BackupInfo &oldestKept = backups[backups.size() - 2];
    const int firstKept = made - kept;
    QCOMPARE(oldestKept.time, (gw::LocalTime{2026, 1 + firstKept / 28, 1 + firstKept % 28,
                                             kind == BackupKind::Daily ? 0 : 8, 0, 0}));
}

void TestBackups::keepsTheOneJustMade_data()
{
    QTest::addColumn<int>("kindNumber");
    QTest::newRow("daily") << 0;
    QTest::newRow("before a change") << 1;
}

// A clock that was once ahead left backups named in the future: the one made
// now stays, and the oldest written goes, whatever its name says.
void TestBackups::keepsTheOneJustMade()
{
    QFETCH(int, kindNumber);
    const auto kind = static_cast<BackupKind>(kindNumber);
    const int keep = kind == BackupKind::Daily ? gw::dailyBackupsKept : gw::otherBackupsKept;
    QTemporaryDir dir;
    const QString list = dir.path() + "/list.txt";
    QVERIFY(testsupport::writeBytes(list, "0\r\n"));
    QStringList future;
    for (int i = 0; i < keep; ++i) {
        const gw::BackupOutcome made = gw::makeBackup(list.toStdString(), kind, {2099, 1, 1 + i, 8, 0, 0});
        QCOMPARE(made.status, BackupStatus::Made);
        future << QString::fromStdString(made.path);
        // Written one after the other, the first oldest.
        QFile file(future.last());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(i * 60),
                                 QFileDevice::FileModificationTime));
    }
    const gw::BackupOutcome now = gw::makeBackup(list.toStdString(), kind, at(24));
    QCOMPARE(now.status, BackupStatus::Made);
    QVERIFY(QFileInfo::exists(QString::fromStdString(now.path)));
    QVERIFY(!QFileInfo::exists(future.first()));
    for (const QString &path : future.mid(1))
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
}

void TestBackups::throughListLink()
{
    QTemporaryDir dir;
    QVERIFY(testsupport::writeBytes(dir.path() + "/synced/real.txt", "1\r\nBo"));
    const QString list = dir.path() + "/v.1.3/list.txt";
    QVERIFY(QDir().mkpath(dir.path() + "/v.1.3"));
    QVERIFY(QFile::link(dir.path() + "/synced/real.txt", list));
    QCOMPARE(gw::makeBackup(list.toStdString(), BackupKind::Daily, at(3)).status, BackupStatus::Made);
    QCOMPARE(testsupport::readBytes(dir.path() + "/v.1.3/backups/list-2026-12-03.txt"),
             QByteArray("1\r\nBo"));
    QVERIFY(!QFileInfo(dir.path() + "/v.1.3/backups/list-2026-12-03.txt").isSymLink());
}

void TestBackups::neverThroughLinks_data()
{
    QTest::addColumn<QString>("planted"); // what a link points at from the backups folder
    QTest::newRow("backups folder is a link") << "folder";
    QTest::newRow("a link in place of the day's backup") << "file";
}

void TestBackups::neverThroughLinks()
{
    QFETCH(QString, planted);
    QTemporaryDir dir;
    const QString list = dir.path() + "/list.txt";
    QVERIFY(testsupport::writeBytes(list, "0\r\n"));
    QVERIFY(QDir().mkpath(dir.path() + "/elsewhere"));
    QVERIFY(testsupport::writeBytes(dir.path() + "/elsewhere/victim.txt", "keep"));
    if (planted == "folder") {
        QVERIFY(QFile::link(dir.path() + "/elsewhere", dir.path() + "/backups"));
    } else {
        QVERIFY(QDir().mkpath(dir.path() + "/backups"));
        QVERIFY(
            QFile::link(dir.path() + "/elsewhere/victim.txt", dir.path() + "/backups/list-2026-12-24.txt"));
    }
    const BackupStatus status = gw::makeBackup(list.toStdString(), BackupKind::Daily, at(24)).status;
    QVERIFY(status != BackupStatus::Made);
    QCOMPARE(testsupport::readBytes(dir.path() + "/elsewhere/victim.txt"), QByteArray("keep"));
    QCOMPARE(QDir(dir.path() + "/elsewhere").entryList(QDir::Files | QDir::Hidden),
             QStringList{"victim.txt"});
}

void TestBackups::listing()
{
    QTemporaryDir dir;
    const QString list = dir.path() + "/list.txt";
    QVERIFY(testsupport::writeBytes(list, "2\r\nA\r\nB" + QByteArray("\r\n").repeated(30)));
    QCOMPARE(gw::makeBackup(list.toStdString(), BackupKind::Daily, at(20)).status, BackupStatus::Made);
    QCOMPARE(gw::makeBackup(list.toStdString(), BackupKind::BeforeChange, at(20, 14, 2, 1)).status,
             BackupStatus::Made);
    QVERIFY(testsupport::writeBytes(dir.path() + "/backups/list-2026-12-21.txt", "999\r\n"));
    QVERIFY(testsupport::writeBytes(dir.path() + "/backups/notes.txt", "0\r\n"));

    const std::vector<gw::BackupInfo> backups = gw::listBackups(list.toStdString());
    QCOMPARE(int(backups.size()), 3);
    QCOMPARE(backups[0].time, (gw::LocalTime{2026, 12, 21, 0, 0, 0}));
    QVERIFY(!backups[0].entryCount);
    QCOMPARE(backups[1].kind, BackupKind::BeforeChange);
    QCOMPARE(backups[1].time, (gw::LocalTime{2026, 12, 20, 14, 2, 1}));
    QCOMPARE(backups[1].entryCount, std::optional<int>(2));
    QCOMPARE(backups[2].kind, BackupKind::Daily);
}

QTEST_APPLESS_MAIN(TestBackups)
#include "test_backups.moc"
