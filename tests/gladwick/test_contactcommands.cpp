// gladwick --import-vcard, --export-ics, --export-vcard, --export-csv and
// --print-pdf without a window, over a prepared profile.
#include "appfixture.h"
#include "core/files.h"
#include "desktop/singleinstance.h"
#include "gladwick/contactcommands.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// Everything an entry holds, in texts a card and a table must keep apart.
gw::BirthdayEntry fullPerson(const std::string &name, int day, int month, int year)
{
    gw::BirthdayEntry e = entry(name, day, month, year, "Tee; Bücher, \"gute\"");
    e.contactField1 = "+49 30 1234-5";
    e.contactField2 = "anna@example.org";
    e.contactLine1 = "Hauptstraße 1, Hinterhaus";
    e.contactLine2 = "10115 Berlin";
    e.contactLine3 = "Deutschland";
    e.facebookLink = "https://www.facebook.com/anna.s";
    e.googlePlusLink = "https://plus.google.com/1234";
    e.twitterLink = "https://twitter.com/anna_s";
    return e;
}

QJsonArray readExport(const char *kind, const QString &path)
{
    return QJsonDocument::fromJson(
               testsupport::runTool(
                   "/usr/bin/python3",
                   {testsupport::sourceDir() + "/tests/formats/read_exports.py", kind, path}))
        .array();
}

} // namespace

class TestContactCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useStagedModules(); }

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

    // A card per entry, as the sync writes cards: python3-vobject reads every
    // property, and the import makes the same entries again, photo included.
    void contactsRoundTrip()
    {
        QTemporaryDir dir;
        QImage photo(1200, 900, QImage::Format_RGB32);
        photo.fill(QColor(40, 120, 200));
        const QString photoPath = dir.filePath("anna.jpg");
        QVERIFY(photo.save(photoPath, "JPEG"));
        gw::BirthdayEntry anna = fullPerson("Anna Schmidt; Jr.", 29, 2, 1992);
        anna.picturePath = gw::pathBytes(photoPath);
        gw::BirthdayEntry zoe = fullPerson("Zoë O'Brien, née Ünal", 1, 12, 1970);
        zoe.contactLine2 = "Dublin";
        zoe.remindOn = "0";
        gw::BirthdayEntry noYear = entry("Ines", 15, 3, 2000);
        noYear.birthYear.clear();
        const gw::BirthdayList list = Command::listOf({anna, zoe, entry("Łukasz", 31, 12, 2001), noYear});
        const QString path = dir.filePath("Contacts.vcf");
        {
            Command c(list);
            QCOMPARE(gw::runListCommand(c.make(path, false), gw::ListCommand::ExportVcard), 0);
            QCOMPARE(QString::fromStdString(c.out.str()), "4 entries exported to " + path + ".\n");
        }

        const QJsonArray cards = readExport("vcf", path);
        QCOMPARE(cards.size(), 4);
        const QJsonObject first = cards[0].toObject();
        QCOMPARE(first["version"].toString(), QStringLiteral("3.0"));
        QCOMPARE(first["fn"].toString(), QStringLiteral("Anna Schmidt; Jr."));
        QCOMPARE(first["bday"].toArray().first().toString(), QStringLiteral("1992-02-29"));
        QCOMPARE(first["tel"].toArray().first().toString(), QStringLiteral("+49 30 1234-5"));
        QCOMPARE(first["adr"].toArray().first().toObject()["street"].toString(),
                 QStringLiteral("Hauptstraße 1, Hinterhaus"));
        QCOMPARE(first["adr"].toArray().first().toObject()["code"].toString(), QStringLiteral("10115"));
        QCOMPARE(first["url"].toArray().size(), 3);
        QCOMPARE(first["gifts"].toArray().first().toString(), QStringLiteral("Tee; Bücher, \"gute\""));
        QCOMPARE(first["photoType"].toString(), QStringLiteral("JPEG"));
        QVERIFY(first["photoBytes"].toInt() > 0);
        QCOMPARE(cards[1].toObject()["fn"].toString(), QStringLiteral("Zoë O'Brien, née Ünal"));
        QCOMPARE(cards[1].toObject()["photoBytes"].toInt(), 0);
        QCOMPARE(cards[3].toObject()["bday"].toArray().first().toString(), QStringLiteral("--03-15"));

        // The photo is bounded: the card holds it at most 256 pixels wide.
        const auto parsed = gw::vcard::parse(testsupport::readBytes(path).toStdString());
        const auto bytes = gw::vcard::binaryValue(*parsed.cards[0].card->find("PHOTO"), 1 << 20);
        QVERIFY(bytes);
        const QImage inCard = QImage::fromData(QByteArray::fromStdString(*bytes));
        QCOMPARE(inCard.size(), QSize(256, 192));

        Command back;
        QCOMPARE(gw::runImportCommand(back.make(path, true)), 0);
        const auto imported = gw::parseList(testsupport::readBytes(back.profile.list()).toStdString());
        QCOMPARE(imported->entryCount(), 4);
        for (int i = 0; i < 4; ++i) {
            gw::BirthdayEntry expected = list.entries[std::size_t(i)];
            gw::BirthdayEntry got = imported->entries[std::size_t(i)];
            QCOMPARE(got.picturePath.empty(), i != 0);
            expected.picturePath = got.picturePath;
            expected.remindOn = "1"; // the import reminds of everyone
            QCOMPARE(got, expected);
        }
    }

    void tableExport()
    {
        gw::BirthdayEntry anna = fullPerson("Anna \"Annie\" Schmidt", 10, 3, 1970);
        anna.picturePath = "/home/anna/Bilder/anna, 2020.png";
        Command c(Command::listOf({anna, entry("Jörg", 1, 1, 1950)}), "Deutsch");
        QTemporaryDir dir;
        const QString path = dir.filePath("Geburtstage.csv");
        QCOMPARE(gw::runListCommand(c.make(path, false), gw::ListCommand::ExportCsv), 0);
        QCOMPARE(QString::fromStdString(c.out.str()), "2 Einträge nach " + path + " exportiert.\n");
        const QJsonArray rows = readExport("csv", path);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toArray().toVariantList(),
                 (QVariantList{"Name", "Tag", "Monat", "Jahr", "Erinnern", "Erinnerung noch nicht bestätigt",
                               "Bild", "Telefon", "E-Mail", "Anschrift 1", "Anschrift 2", "Anschrift 3",
                               "Facebook", "Google+", "Twitter", "Geschenkideen"}));
        QVariantList fields;
        for (int f = 0; f < gw::BirthdayEntry::fieldCount; ++f)
            fields << QString::fromStdString(anna.field(f));
        QCOMPARE(rows[1].toArray().toVariantList(), fields);
        QCOMPARE(rows[2].toArray().first().toString(), QStringLiteral("Jörg"));
    }

    void printPdf_data()
    {
        QTest::addColumn<gw::PrintLayout>("layout");
        QTest::newRow("calendar") << gw::PrintLayout::Calendar;
        QTest::newRow("list") << gw::PrintLayout::List;
    }
    void printPdf()
    {
        QFETCH(gw::PrintLayout, layout);
        Command c(Command::listOf({entry("Ada", 10, 3, 1990)}), "Deutsch");
        QTemporaryDir dir;
        const QString path = dir.filePath("Kalender.pdf");
        gw::ContactCommand command = c.make(path, false);
        command.layout = layout;
        QCOMPARE(gw::runListCommand(command, gw::ListCommand::PrintPdf), 0);
        QCOMPARE(QString::fromStdString(c.out.str()),
                 "Der Geburtstagskalender wurde in " + path + " gespeichert.\n");
        const QByteArray text = testsupport::runTool("/usr/bin/pdftotext", {path, "-"});
        QVERIFY(text.contains("Ada"));
        QCOMPARE(text.contains("Seite 1 von 1"), layout == gw::PrintLayout::List);
        QCOMPARE(text.contains("Dezember"), layout == gw::PrintLayout::Calendar);
    }

    // A pipe, a device or a folder is no file to export to: it is left as it
    // is and nothing is written; a regular file, or one a link names, is replaced.
    void exportTargets_data()
    {
        QTest::addColumn<gw::ListCommand>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("written");
        const std::pair<const char *, gw::ListCommand> kinds[] = {{"vCard", gw::ListCommand::ExportVcard},
                                                                  {"CSV", gw::ListCommand::ExportCsv},
                                                                  {"PDF", gw::ListCommand::PrintPdf}};
        for (const auto &[name, kind] : kinds) {
            QTest::addRow("%s to a pipe", name) << kind << "fifo" << false;
            QTest::addRow("%s through a link to a pipe", name) << kind << "link-fifo" << false;
            QTest::addRow("%s to a folder", name) << kind << "dir" << false;
            QTest::addRow("%s over a file", name) << kind << "file" << true;
            QTest::addRow("%s through a link to a file", name) << kind << "link-file" << true;
        }
    }
    void exportTargets()
    {
        QFETCH(gw::ListCommand, kind);
        QFETCH(QString, target);
        QFETCH(bool, written);
        Command c(Command::listOf({entry("Ada", 10, 3, 1990)}));
        QTemporaryDir dir;
        const QString path = dir.filePath("out");
        const QByteArray other = QFile::encodeName(dir.filePath("other"));
        const QByteArray bytes = QFile::encodeName(path);
        if (target == "fifo")
            QCOMPARE(::mkfifo(bytes.constData(), 0600), 0);
        else if (target == "link-fifo")
            QVERIFY(::mkfifo(other.constData(), 0600) == 0 &&
                    ::symlink(other.constData(), bytes.constData()) == 0);
        else if (target == "dir")
            QVERIFY(QDir().mkdir(path));
        else if (target == "file")
            QVERIFY(testsupport::writeBytes(path, "old"));
        else if (target == "link-file")
            QVERIFY(testsupport::writeBytes(dir.filePath("other"), "old") &&
                    ::symlink(other.constData(), bytes.constData()) == 0);
        const auto before = snapshot(dir.path());
        QCOMPARE(gw::runListCommand(c.make(path, false), kind), written ? 0 : 1);
        if (!written) {
            QCOMPARE(QString::fromStdString(c.err.str()),
                     "gladwick: " + path + " is not a regular file: nothing was written to it.\n");
            QCOMPARE(snapshot(dir.path()), before);
            return;
        }
        QVERIFY(c.err.str().empty());
        const QString file = target == "link-file" ? dir.filePath("other") : path;
        QVERIFY(testsupport::readBytes(file).size() > 10);
        QCOMPARE(QFileInfo(path).isSymLink(), target == "link-file");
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
