// gladwick --import-vcard and --export-ics without a window, over a prepared profile.
#include "appfixture.h"
#include "desktop/singleinstance.h"
#include "gladwick/contactcommands.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <sstream>
#include <sys/stat.h>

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
        Command c(Command::listOf({person("Ada", 1, 1, 1990)}));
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
        Command c(Command::listOf({person("Ada", 29, 2, 1992), person("Bad", 31, 4, 1990)}), "Deutsch");
        QTemporaryDir dir;
        const QString path = dir.filePath("b.ics");
        QCOMPARE(gw::runExportCommand(c.make(path, false)), 0);
        QCOMPARE(QString::fromStdString(c.out.str()),
                 "1 Geburtstage nach " + path +
                     " exportiert.\n"
                     "1 Einträge ausgelassen: ihr Datum ist kein echtes Datum.\n");
        QVERIFY(testsupport::readBytes(path).contains("RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2\r\n"));
        QCOMPARE(gw::runExportCommand(c.make(dir.filePath("no/such/folder.ics"), false)), 1);
        QVERIFY(c.err.str().starts_with("gladwick: Der Kalender konnte nicht"));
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
        Command c(Command::listOf({person("Ada", 10, 3, 1992)}), "Deutsch");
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
