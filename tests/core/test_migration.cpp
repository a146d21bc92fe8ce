#include "core/migration.h"

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray defaultList("0\r\n");
const QByteArray list12("1\r\nfrom 1.2");
const QByteArray list122("1\r\nfrom 1.22");

gw::LanguageTable language()
{
    gw::LanguageTable table;
    table.originalLines[80] = "Take over the old list?";
    table.originalLines[81] = "An earlier version's list was found.";
    return table;
}

// A documents folder with the current version's folder and a program folder
// with the shipped seed list.
struct Profile {
    QTemporaryDir dir;
    QString documents = dir.path() + "/Documents/";
    QString listFileFolder = documents + "Corvane/Gladwick/v.1.3";
    QString defaultListPath = dir.path() + "/program/data/list.txt";

    Profile()
    {
        QDir().mkpath(listFileFolder);
        testsupport::writeBytes(defaultListPath, defaultList);
    }

    // Runs the step, answering every question with answer; returns the titles asked.
    QStringList migrate(bool answer, gw::Status *result = nullptr)
    {
        QStringList titles;
        const gw::Status r = gw::migrateOldList(documents.toStdString(), listFileFolder.toStdString(),
                                                defaultListPath.toStdString(), language(),
                                                [&](const std::string &title, const std::string &text) {
                                                    titles << QString::fromStdString(title);
                                                    if (text != language().text(gw::Text::TakeOverText))
                                                        titles << "wrong text";
                                                    return answer;
                                                });
        if (result)
            *result = r;
        return titles;
    }
};

} // namespace

class TestMigration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cases_data();
    void cases();
    void failedCopy_data();
    void failedCopy();
    void relativeToCurrentFolder();
};

void TestMigration::cases_data()
{
    QTest::addColumn<QStringList>("present"); // list files put in place, relative to Documents
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("title"); // empty: nothing asked
    QTest::addColumn<QByteArray>("result");

    QTest::newRow("no earlier version") << QStringList{} << true << QString() << defaultList;
    QTest::newRow("1.2, yes") << QStringList{"Brightholm/Gladwick/v.1.2/list.txt"} << true
                              << "Take over the old list? [v.1.2]" << list12;
    QTest::newRow("1.22, yes") << QStringList{"Brightholm/Gladwick/v.1.22/list.txt"} << true
                               << "Take over the old list? [v.1.22]" << list122;
    QTest::newRow("both: only 1.22 offered")
        << QStringList{"Brightholm/Gladwick/v.1.2/list.txt", "Brightholm/Gladwick/v.1.22/list.txt"} << true
        << "Take over the old list? [v.1.22]" << list122;
    QTest::newRow("no: default list")
        << QStringList{"Brightholm/Gladwick/v.1.2/list.txt", "Brightholm/Gladwick/v.1.22/list.txt"} << false
        << "Take over the old list? [v.1.22]" << defaultList;
    QTest::newRow("other letter case is no list")
        << QStringList{"Brightholm/Gladwick/v.1.22/List.txt", "brightholm/Gladwick/v.1.2/list.txt"} << true
        << QString() << defaultList;
    QTest::newRow("current list exists: nothing asked")
        << QStringList{"Corvane/Gladwick/v.1.3/list.txt", "Brightholm/Gladwick/v.1.22/list.txt"} << true
        << QString() << QByteArray("current");
}

void TestMigration::cases()
{
    QFETCH(QStringList, present);
    QFETCH(bool, answer);
    QFETCH(QString, title);
    QFETCH(QByteArray, result);

    Profile profile;
    for (const QString &file : present) {
        const QByteArray bytes = file.startsWith("Corvane") ? QByteArray("current")
                                 : file.contains("v.1.22")  ? list122
                                                            : list12;
        QVERIFY(testsupport::writeBytes(profile.documents + file, bytes));
    }

    gw::Status outcome;
    QCOMPARE(profile.migrate(answer, &outcome), title.isEmpty() ? QStringList() : QStringList{title});
    QVERIFY(outcome.ok());
    QCOMPARE(testsupport::readBytes(profile.listFileFolder + "/list.txt"), result);

    // The next start finds its own list: nothing asked, nothing changed.
    QCOMPARE(profile.migrate(!answer), QStringList());
    QCOMPARE(testsupport::readBytes(profile.listFileFolder + "/list.txt"), result);
    for (const QString &file : present) {
        if (!file.startsWith("Corvane"))
            QVERIFY(QFileInfo::exists(profile.documents + file));
    }
}

void TestMigration::failedCopy_data()
{
    QTest::addColumn<bool>("offerOld");
    QTest::addColumn<bool>("listFileFolderMissing");

    QTest::newRow("default list missing") << false << false;
    QTest::newRow("list folder missing") << false << true;
    QTest::newRow("old list into a missing folder") << true << true;
}

void TestMigration::failedCopy()
{
    QFETCH(bool, offerOld);
    QFETCH(bool, listFileFolderMissing);

    Profile profile;
    QString source = profile.defaultListPath;
    if (offerOld) {
        source = profile.documents + "Brightholm/Gladwick/v.1.2/list.txt";
        QVERIFY(testsupport::writeBytes(source, list12));
    }
    if (listFileFolderMissing)
        QVERIFY(QDir(profile.listFileFolder).removeRecursively());
    else
        QVERIFY(QFile::remove(profile.defaultListPath));

    gw::Status outcome;
    profile.migrate(true, &outcome);
    QVERIFY(!outcome.ok());
    QCOMPARE(QString::fromStdString(outcome.detail), source);
    QCOMPARE(QString::fromStdString(gw::migrationTarget(profile.listFileFolder.toStdString())),
             profile.listFileFolder + "/list.txt");
    QVERIFY(!QFileInfo::exists(profile.listFileFolder + "/list.txt"));
}

void TestMigration::relativeToCurrentFolder()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(testsupport::writeBytes("Brightholm/Gladwick/v.1.22/list.txt", list122));
    QVERIFY(QDir().mkpath("Corvane/Gladwick/v.1.3"));

    QStringList titles;
    const gw::Status outcome = gw::migrateOldList("", "Corvane/Gladwick/v.1.3", "missing.txt", language(),
                                                  [&](const std::string &title, const std::string &) {
                                                      titles << QString::fromStdString(title);
                                                      return true;
                                                  });
    const QByteArray copied = testsupport::readBytes("Corvane/Gladwick/v.1.3/list.txt");
    QDir::setCurrent(previous);

    QVERIFY(outcome.ok());
    QCOMPARE(titles, QStringList{"Take over the old list? [v.1.22]"});
    QCOMPARE(copied, list122);
}

QTEST_APPLESS_MAIN(TestMigration)
#include "test_migration.moc"
