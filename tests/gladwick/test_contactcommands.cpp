// gladwick --import-vcard and --export-ics without a window, over a prepared profile.
#include "appfixture.h"
#include "core/files.h"
#include "desktop/singleinstance.h"
#include "gladwick/contactcommands.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace appfixture;

namespace {

QString fixture(const char *name)
{
    return testsupport::sourceDir() + "/tests/formats/fixtures/" + name;
}

struct Command {
    Profile profile;
    ProgramFolder program;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;

    explicit Command(const gw::BirthdayList &list = {}, const std::string &language = "English")
    {
        prepareProfile(profile, program, list, {{gw::Settings::LanguageName, language}});
    }
    gw::ContactCommand make(const QString &file, bool yes, const std::string &answer = {})
    {
        in.str(answer);
        return gw::ContactCommand{program.path(), file, yes, &in, &out, &err};
    }
    static gw::BirthdayList listOf(std::vector<gw::BirthdayEntry> entries)
    {
        gw::BirthdayList list;
        list.entries = std::move(entries);
        return list;
    }
    gw::BirthdayList list() const
    {
        return *gw::parseList(testsupport::readBytes(profile.list()).toStdString());
    }
    QStringList names() const
    {
        QStringList found;
        const auto list = gw::parseList(testsupport::readBytes(profile.list()).toStdString());
        for (const gw::BirthdayEntry &e : list->entries)
            found << QString::fromStdString(e.name);
        return found;
    }
};

} // namespace

class TestContactCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { gw::setCalendarModule(stagedCalendarModule()); }

    void importWithYes()
    {
        Command c(Command::listOf({entry("Ada", 1, 1, 1990)}));
        QCOMPARE(gw::runImportCommand(c.make(fixture("google-3.0.vcf"), true)), 0);
        QCOMPARE(QString::fromStdString(c.out.str()),
                 QString("[x] Anna Schmidt    10 Mar 1970  new\n"
                         "[x] Bernd Ohneyahr  17 May       new\n"
                         "3 cards, 2 with a birthday: 2 ticked for import.\n"
                         "2 birthdays imported, 0 left out.\n"));
        QCOMPARE(c.err.str(), std::string());
        QCOMPARE(c.names(), (QStringList{"Ada", "Anna Schmidt", "Bernd Ohneyahr"}));
        QCOMPARE(c.list().entries[2].birthYear, std::string()); // without a year, as on the card
    }

    void importAsks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("imported");
        QTest::newRow("no answer") << "English" << QByteArray() << false;
        QTest::newRow("n") << "English" << QByteArray("n\n") << false;
        QTest::newRow("y") << "English" << QByteArray("y\n") << true;
        QTest::newRow("YES") << "English" << QByteArray("YES\n") << true;
        QTest::newRow("German j") << "Deutsch" << QByteArray("j\n") << true;
        QTest::newRow("French oui") << "Français" << QByteArray("oui\n") << true;
        QTest::newRow("Spanish sí") << "Español" << QByteArray("sí\n") << true;
        QTest::newRow("Polish t") << "Polski" << QByteArray("t\n") << true;
        QTest::newRow("Polish nie") << "Polski" << QByteArray("nie\n") << false;
    }
    void importAsks()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, answer);
        QFETCH(bool, imported);
        Command c({}, language.toStdString());
        const QByteArray before = testsupport::readBytes(c.profile.list());
        QCOMPARE(gw::runImportCommand(c.make(fixture("nextcloud-4.0.vcf"), false, answer.toStdString())), 0);
        const auto shipped =
            gw::loadLanguage(c.program.path() + "data/language/" + language.toStdString() + ".txt");
        QVERIFY(shipped);
        QVERIFY(c.out.str().find(shipped->text(gw::Text::ImportQuestion)) != std::string::npos);
        if (imported)
            QCOMPARE(c.names(), (QStringList{"Chloé Dupont", "David Kowalski"}));
        else
            QCOMPARE(testsupport::readBytes(c.profile.list()), before);
    }

    void refusedWhileAWindowRuns()
    {
        Command c;
        gw::SingleInstance window;
        QCOMPARE(window.claim(), gw::SingleInstance::Claim::Ours);
        const QByteArray before = testsupport::readBytes(c.profile.list());
        QCOMPARE(gw::runImportCommand(c.make(fixture("google-3.0.vcf"), true)), 1);
        QCOMPARE(c.err.str(),
                 std::string("gladwick: Gladwick is open: close its window first, then import.\n"));
        QCOMPARE(testsupport::readBytes(c.profile.list()), before);
        window.release();
        QCOMPARE(gw::runImportCommand(c.make(fixture("google-3.0.vcf"), true)), 0);
    }

    void importFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a vCard") << QByteArray("hello\n")
                                     << "gladwick: The file is not a vCard address book.\n";
        QTest::newRow("missing") << QByteArray("<missing>") << "gladwick: The file cannot be read.\n";
        // Refused at once: a pipe would block the read, a device never end it.
        QTest::newRow("a pipe") << QByteArray("<fifo>") << "gladwick: The file cannot be read.\n";
        QTest::newRow("link to a pipe")
            << QByteArray("<link-fifo>") << "gladwick: The file cannot be read.\n";
        QTest::newRow("link to an endless device")
            << QByteArray("<link-zero>") << "gladwick: The file cannot be read.\n";
        QTest::newRow("a folder") << QByteArray("<dir>") << "gladwick: The file cannot be read.\n";
    }
    void importFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        Command c;
        QTemporaryDir dir;
        const QString path = dir.filePath("x.vcf");
        const QString pipe = dir.filePath("pipe");
        if (content == "<fifo>")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (content == "<link-fifo>")
            QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0 && QFile::link(pipe, path));
        else if (content == "<link-zero>")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (content == "<dir>")
            QVERIFY(QDir().mkpath(path));
        else if (content != "<missing>")
            testsupport::writeBytes(path, content);
        const auto before = snapshot(c.profile.dir.path());
        QCOMPARE(gw::runImportCommand(c.make(path, true)), 1);
        QCOMPARE(QString::fromStdString(c.err.str()), error);
        QCOMPARE(snapshot(c.profile.dir.path()), before);
    }

    void export_()
    {
        Command c(Command::listOf({entry("Ada", 29, 2, 1992), entry("Bad", 31, 4, 1990)}), "Deutsch");
        QTemporaryDir dir;
        const QString path = dir.filePath("b.ics");
        QCOMPARE(gw::runExportCommand(c.make(path, false)), 0);
        QCOMPARE(QString::fromStdString(c.out.str()),
                 "1 Geburtstag nach " + path +
                     " exportiert.\n"
                     "1 Eintrag ausgelassen: sein Datum ist kein echtes Datum.\n");
        QVERIFY(testsupport::readBytes(path).contains("RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2\r\n"));
        QCOMPARE(gw::runExportCommand(c.make(dir.filePath("no/such/folder.ics"), false)), 1);
        QVERIFY(c.err.str().starts_with("gladwick: Der Kalender konnte nicht"));
    }

    // Two cards whose names are bytes 0x80 read as Windows-1252 (three UTF-8
    // bytes each once stored) made the list too large to read: the fields are
    // cut to their limits, and the import says so.
    void longFieldsAreCut()
    {
        Command c;
        QTemporaryDir dir;
        const QString file = dir.filePath("long.vcf");
        const QByteArray name = QByteArray("\x80").repeated(3000);
        QVERIFY(testsupport::writeBytes(file, "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + name +
                                                  "\r\nBDAY:19700310\r\nNOTE:x\r\nEND:VCARD\r\n"));
        QCOMPARE(gw::runImportCommand(c.make(file, true)), 0);
        QVERIFY2(QString::fromStdString(c.out.str())
                     .contains("1 of them had texts longer than the list keeps; those were cut."),
                 c.out.str().c_str());
        const auto list = gw::parseList(testsupport::readBytes(c.profile.list()).toStdString());
        QCOMPARE(list->entryCount(), 1);
        QVERIFY(list->entries[0].name.size() <= 1024);
        QVERIFY(list->entries[0].name.size() >= 1021);
        QVERIFY(QString::fromUtf8(QByteArray::fromStdString(list->entries[0].name))
                    .startsWith(QString(u'\u20ac')));
    }

    // No backup of the list can be written (here "backups" is a file, which
    // holds for root too): nothing is imported unless the user says so.
    void importWithoutBackup()
    {
        Command c(Command::listOf({entry("Zoe", 1, 1, 1990)}));
        QVERIFY(testsupport::writeBytes(c.profile.listFileFolder() + "/backups", "not a folder"));
        const QByteArray before = testsupport::readBytes(c.profile.list());
        QCOMPARE(gw::runImportCommand(c.make(fixture("google-3.0.vcf"), true)), 1);
        QCOMPARE(QString::fromStdString(c.err.str()),
                 "gladwick: No backup of the list could be written, so nothing was imported; with "
                 "--without-backup the import goes on without one.\n");
        QCOMPARE(testsupport::readBytes(c.profile.list()), before);

        gw::ContactCommand told = c.make(fixture("google-3.0.vcf"), true);
        told.withoutBackup = true;
        QCOMPARE(gw::runImportCommand(told), 0);
        QVERIFY(c.names().size() > 1);
    }

    // The list is past the file-size limit (which holds for root too), its
    // pictures are not: a failed save leaves no picture that no entry names.
    void failedSaveTakesItsPicturesAway()
    {
        std::vector<gw::BirthdayEntry> many;
        for (int i = 0; i < 300; ++i)
            many.push_back(
                entry("P" + std::to_string(i), 1 + i % 28, 1 + i % 12, 1960, std::string(1000, 'g')));
        Command c(Command::listOf(many));
        const QByteArray before = testsupport::readBytes(c.profile.list());
        gw::ContactCommand command = c.make(fixture("apple-3.0.vcf"), true);
        command.withoutBackup = true;
        gw::failWritesPastFileSizeLimit();
        rlimit oldLimit{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &oldLimit) == 0);
        rlimit small = oldLimit;
        small.rlim_cur = 128 * 1024;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        const int rc = gw::runImportCommand(command);
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        QCOMPARE(rc, 1);
        QCOMPARE(QString::fromStdString(c.err.str()), "gladwick: The birthday list could not be saved.\n");
        QCOMPARE(testsupport::readBytes(c.profile.list()), before);
        const QDir pictures(c.profile.listFileFolder() + "/pictures");
        QVERIFY2(pictures.entryList(QDir::Files | QDir::Hidden).isEmpty(),
                 qPrintable(pictures.entryList(QDir::Files | QDir::Hidden).join(' ')));
    }

    void exportOnlyToAFile_data()
    {
        QTest::addColumn<QString>("kind");

        QTest::newRow("pipe") << "fifo";
        QTest::newRow("link to a pipe") << "link-fifo";
        QTest::newRow("folder") << "dir";
        QTest::newRow("device node") << "device";
    }

    // A rename over a pipe or a device replaces it with a file and says
    // "exported": nothing is written, the path stays what it was, and the
    // message says why.
    void exportOnlyToAFile()
    {
        QFETCH(QString, kind);
        Command c(Command::listOf({entry("Ada", 10, 3, 1992)}));
        QTemporaryDir dir;
        const QString path = dir.filePath("b.ics");
        const QByteArray name = QFile::encodeName(path);
        if (kind == "fifo") {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == "link-fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600) == 0);
            QVERIFY(QFile::link(dir.filePath("pipe"), path));
        } else if (kind == "dir") {
            QVERIFY(QDir().mkpath(path));
        } else if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            QSKIP("making a device node needs root");
        }
        struct stat before {};
        QVERIFY(::stat(name.constData(), &before) == 0);
        QCOMPARE(gw::runExportCommand(c.make(path, false)), 1);
        QCOMPARE(QString::fromStdString(c.err.str()), "gladwick: Only a file can take the calendar, and " +
                                                          path +
                                                          " is none (a folder, a pipe or a device).\n");
        QVERIFY(c.out.str().empty());
        struct stat after {};
        QVERIFY(::stat(name.constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
    }

    void exportWithoutTheModule_data()
    {
        QTest::addColumn<QString>("module");

        QTest::newRow("missing") << "missing";
        QTest::newRow("not a module") << "text";
    }

    // The calendar could not be written: nothing is, and a module set again is
    // opened again.
    void exportWithoutTheModule()
    {
        QFETCH(QString, module);
        Command c(Command::listOf({entry("Ada", 10, 3, 1992)}), "Deutsch");
        QTemporaryDir folder;
        gw::setCalendarModule(testsupport::unusableModule(folder.path(), module));
        const auto restore = qScopeGuard([] { gw::setCalendarModule(stagedCalendarModule()); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Calendars cannot be exported: "));
        QTemporaryDir dir;
        const QString path = dir.filePath("b.ics");
        const auto before = snapshot(dir.path());
        QCOMPARE(gw::runExportCommand(c.make(path, false)), 1);
        QCOMPARE(QString::fromStdString(c.err.str()),
                 "gladwick: Der Kalender konnte nicht nach " + path + " geschrieben werden.\n");
        QVERIFY(c.out.str().empty());
        QCOMPARE(snapshot(dir.path()), before);

        gw::setCalendarModule(stagedCalendarModule());
        QCOMPARE(gw::runExportCommand(c.make(path, false)), 0);
        QVERIFY(testsupport::readBytes(path).contains("SUMMARY:Geburtstag: Ada\r\n"));
    }
};

QTEST_MAIN(TestContactCommands)
#include "test_contactcommands.moc"
