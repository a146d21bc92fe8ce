// gladwick --upcoming: the lines for a terminal and for scripts on a fixed
// day, and the whole run on a folder of its own (settings, list, messages).
#include "cli/upcoming.h"
#include "core/settings.h"
#include "core/textrules.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using gw::CalendarDate;

Q_DECLARE_METATYPE(gw::CalendarDate)

namespace fixture {

// "Name|day.month.year" for each entry; "Name|15.3." has no year.
gw::BirthdayList listOf(const QStringList &people)
{
    gw::BirthdayList list;
    for (const QString &person : people) {
        const QStringList parts = person.split(u'|');
        const QStringList date = parts.at(1).split(u'.');
        gw::BirthdayEntry e;
        e.name = parts.at(0).toStdString();
        e.birthDay = date.at(0).toStdString();
        e.birthMonth = date.at(1).toStdString();
        e.birthYear = date.at(2).toStdString();
        e.remindOn = "0"; // listed whatever the reminder switch says
        e.remindArmed = "0";
        list.entries.push_back(e);
    }
    return list;
}

gw::LanguageTable language(const QString &name)
{
    const QString path = testsupport::sourceDir() + "/data/language/" + name + ".txt";
    return *gw::loadLanguage(path.toStdString());
}

QString lines(const QStringList &rows)
{
    return rows.isEmpty() ? QString() : rows.join(u'\n') + u'\n';
}

} // namespace fixture

class TestUpcoming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
    void tsv_data();
    void tsv();
    void run_data();
    void run();
    void datedNames_data();
    void datedNames();
};

void TestUpcoming::lines_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<CalendarDate>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<QStringList>("expected");

    const QStringList winter = {"Mara Lind|1.6.1980", "Oliver Grant|28.12.1990",
                                "Clara Whitfield|24.12.1991"};
    QTest::newRow("today and in 4 days") << "English" << CalendarDate{24, 12, 2026} << 7 << winter
                                         << QStringList{"today      24 Dec  Clara Whitfield turns 35",
                                                        "in 4 days  28 Dec  Oliver Grant turns 36"};
    QTest::newRow("German") << "Deutsch" << CalendarDate{24, 12, 2026} << 7 << winter
                            << QStringList{"heute       24. Dez  Clara Whitfield wird 35",
                                           "in 4 Tagen  28. Dez  Oliver Grant wird 36"};
    QTest::newRow("tomorrow") << "English" << CalendarDate{23, 12, 2026} << 1 << winter
                              << QStringList{"tomorrow  24 Dec  Clara Whitfield turns 35"};
    QTest::newRow("German tomorrow, Mär")
        << "Deutsch" << CalendarDate{28, 2, 2026} << 3 << QStringList{"Jens Ohm|1.3.1970"}
        << QStringList{"morgen   1. Mär  Jens Ohm wird 56"};
    QTest::newRow("DAYS 0") << "English" << CalendarDate{24, 12, 2026} << 0 << winter
                            << QStringList{"today  24 Dec  Clara Whitfield turns 35"};
    QTest::newRow("nothing due") << "English" << CalendarDate{2, 6, 2026} << 30 << winter << QStringList{};
    QTest::newRow("29 February ahead in a common year")
        << "English" << CalendarDate{20, 2, 2023} << 10 << QStringList{"Leap Day|29.2.2000"}
        << QStringList{"in 8 days  28 Feb  Leap Day turns 23"};
    QTest::newRow("29 February counted on 28 February")
        << "English" << CalendarDate{28, 2, 2023} << 0 << QStringList{"Leap Day|29.2.2000"}
        << QStringList{"today  28 Feb  Leap Day turns 23"};
    QTest::newRow("29 February in a leap year")
        << "English" << CalendarDate{20, 2, 2024} << 10 << QStringList{"Leap Day|29.2.2000"}
        << QStringList{"in 9 days  29 Feb  Leap Day turns 24"};
    QTest::newRow("29 February, the day after")
        << "English" << CalendarDate{1, 3, 2023} << 7 << QStringList{"Leap Day|29.2.2000"} << QStringList{};
    QTest::newRow("year end") << "English" << CalendarDate{30, 12, 2026} << 7
                              << QStringList{"Noor|2.1.2001", "Ivo|31.12.2000"}
                              << QStringList{"tomorrow   31 Dec  Ivo turns 26",
                                             "in 3 days   2 Jan  Noor turns 26"};
    QTest::newRow("equal days keep the list's order")
        << "English" << CalendarDate{1, 5, 2026} << 20
        << QStringList{"Bea|21.5.1999", "Abe|21.5.1998", "Cy|3.5.2000"}
        << QStringList{"in 2 days    3 May  Cy turns 26", "in 20 days  21 May  Bea turns 27",
                       "in 20 days  21 May  Abe turns 28"};
    QTest::newRow("non-ASCII names align by characters")
        << "Deutsch" << CalendarDate{24, 12, 2026} << 7 << QStringList{"Jörg Müller|25.12.1960"}
        << QStringList{"morgen  25. Dez  Jörg Müller wird 66"};
    // Without a year: the day and the name, no "turns".
    QTest::newRow("no year") << "English" << CalendarDate{24, 12, 2026} << 7
                             << QStringList{"Clara Whitfield|24.12.", "Oliver Grant|28.12.1990"}
                             << QStringList{"today      24 Dec  Clara Whitfield",
                                            "in 4 days  28 Dec  Oliver Grant turns 36"};
    QTest::newRow("German, no year") << "Deutsch" << CalendarDate{24, 12, 2026} << 7
                                     << QStringList{"Clara Whitfield|24.12.", "Oliver Grant|28.12.?"}
                                     << QStringList{"heute       24. Dez  Clara Whitfield",
                                                    "in 4 Tagen  28. Dez  Oliver Grant"};
}

void TestUpcoming::lines()
{
    QFETCH(QString, language);
    QFETCH(CalendarDate, today);
    QFETCH(int, days);
    QFETCH(QStringList, people);
    QFETCH(QStringList, expected);

    const auto rows = gw::cli::upcomingBirthdays(fixture::listOf(people), today, days);
    const std::string out =
        gw::cli::formatUpcoming(rows, gw::cli::upcomingTexts(fixture::language(language)));
    QCOMPARE(QString::fromStdString(out), fixture::lines(expected));
}

void TestUpcoming::tsv_data()
{
    QTest::addColumn<CalendarDate>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("today and later") << CalendarDate{24, 12, 2026} << 7
                                     << QStringList{"Oliver Grant|28.12.1990", "Clara Whitfield|24.12.1991"}
                                     << QStringList{"0\t2026-12-24\tClara Whitfield\t35",
                                                    "4\t2026-12-28\tOliver Grant\t36"};
    QTest::newRow("29 February in a common year")
        << CalendarDate{28, 2, 2023} << 0 << QStringList{"Leap Day|29.2.2000"}
        << QStringList{"0\t2023-02-28\tLeap Day\t23"};
    // The list's count keeps this year's day numbers: 90 days, though 1 March 2024 is 91 days away.
    QTest::newRow("the list's count across a year end")
        << CalendarDate{1, 12, 2023} << 90 << QStringList{"March|1.3.1990"}
        << QStringList{"90\t2024-03-01\tMarch\t34"};
    QTest::newRow("29 February of the next, leap year")
        << CalendarDate{1, 12, 2023} << 100 << QStringList{"Leap Day|29.2.2000"}
        << QStringList{"89\t2024-02-29\tLeap Day\t24"};
    QTest::newRow("a tab in a name") << CalendarDate{24, 12, 2026} << 0 << QStringList{"A\tB|24.12.2000"}
                                     << QStringList{"0\t2026-12-24\tA B\t26"};
    // Without a year the age column is empty and the date is this occurrence's counted day.
    QTest::newRow("no year: no age") << CalendarDate{24, 12, 2026} << 7
                                     << QStringList{"Clara|24.12.", "Oliver|28.12.1990"}
                                     << QStringList{"0\t2026-12-24\tClara\t", "4\t2026-12-28\tOliver\t36"};
    QTest::newRow("no year, after the year end")
        << CalendarDate{30, 12, 2026} << 7 << QStringList{"Noor|2.1."}
        << QStringList{"3\t2027-01-02\tNoor\t"};
    QTest::newRow("no year, 29 February in a common year")
        << CalendarDate{20, 2, 2023} << 10 << QStringList{"Leap Day|29.2."}
        << QStringList{"8\t2023-02-28\tLeap Day\t"};
    QTest::newRow("no year, 29 February in a leap year")
        << CalendarDate{20, 2, 2024} << 10 << QStringList{"Leap Day|29.2."}
        << QStringList{"9\t2024-02-29\tLeap Day\t"};
}

void TestUpcoming::tsv()
{
    QFETCH(CalendarDate, today);
    QFETCH(int, days);
    QFETCH(QStringList, people);
    QFETCH(QStringList, expected);
    const auto rows = gw::cli::upcomingBirthdays(fixture::listOf(people), today, days);
    QCOMPARE(QString::fromStdString(gw::cli::formatUpcomingTsv(rows)), fixture::lines(expected));
}

void TestUpcoming::run_data()
{
    QTest::addColumn<QString>("settings"); // "none", "folder", or the lead-time index and language
    QTest::addColumn<QString>("list");     // "none", "folder", "garbage" or "good"
    QTest::addColumn<int>("days");         // -1: none given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // the out text, or the error's start

    QTest::newRow("default: lead time 20 days") << "8 English"
                                                << "good" << -1 << 0
                                                << "in 4 days   28 Dec  Oliver Grant turns 36\n"
                                                   "in 15 days   8 Jan  Mara Lind turns 46\n";
    QTest::newRow("default: at least 7 days")
        << "0 English"
        << "good" << -1 << 0 << "in 4 days  28 Dec  Oliver Grant turns 36\n";
    QTest::newRow("DAYS given") << "8 English"
                                << "good" << 3 << 0 << "";
    QTest::newRow("the settings' language")
        << "0 Deutsch"
        << "good" << -1 << 0 << "in 4 Tagen  28. Dez  Oliver Grant wird 36\n";
    QTest::newRow("a language file that is gone: English")
        << "0 Klingon"
        << "good" << -1 << 0 << "in 4 days  28 Dec  Oliver Grant turns 36\n";
    QTest::newRow("no settings") << "none"
                                 << "good" << -1 << 1
                                 << "Gladwick has not been started yet (no settings in %C/config.txt): "
                                    "start it once with the command gladwick.";
    QTest::newRow("settings unreadable") << "folder"
                                         << "good" << -1 << 1 << "The settings cannot be read: %C/config.txt";
    QTest::newRow("no list") << "0 Deutsch"
                             << "none" << -1 << 1
                             << "Es gibt noch keine Geburtstagsliste (%D/list.txt): "
                                "Starten Sie Gladwick einmal mit dem Befehl gladwick.";
    QTest::newRow("list unreadable") << "0 English"
                                     << "folder" << -1 << 1
                                     << "The birthday list cannot be read: %D/list.txt";
    QTest::newRow("list too long") << "0 English"
                                   << "garbage" << -1 << 1 << "The birthday list cannot be read: %D/list.txt";
}

void TestUpcoming::run()
{
    QFETCH(QString, settings);
    QFETCH(QString, list);
    QFETCH(int, days);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QTemporaryDir home;
    const QString config = home.path() + "/.config/Corvane/Gladwick/v.1.3";
    const QString documents = home.path() + "/Documents/Corvane/Gladwick/v.1.3";
    QDir().mkpath(config);
    QDir().mkpath(documents);
    if (settings == "folder") {
        QDir().mkpath(config + "/config.txt");
    } else if (settings != "none") {
        gw::Settings s = *gw::parseSettings(
            testsupport::readBytes(testsupport::sourceDir() + "/data/config.txt").toStdString());
        s[gw::Settings::LeadTimeIndex] = settings.section(u' ', 0, 0).toStdString();
        s[gw::Settings::LanguageName] = settings.section(u' ', 1).toStdString();
        QVERIFY(testsupport::writeBytes(config + "/config.txt",
                                        QByteArray::fromStdString(gw::formatSettingsReminder(s))));
    }
    if (list == "folder")
        QDir().mkpath(documents + "/list.txt");
    else if (list == "garbage")
        QVERIFY(testsupport::writeBytes(documents + "/list.txt", "501\r\n")); // more than the table holds
    else if (list == "good")
        QVERIFY(testsupport::writeBytes(
            documents + "/list.txt",
            QByteArray::fromStdString(gw::formatList(
                fixture::listOf({"Mara Lind|8.1.1981", "Oliver Grant|28.12.1990", "Far Away|1.6.1980"})))));

    QStringList before;
    for (QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        before << it.next() + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());

    const std::map<std::string, std::string> env = {{"HOME", home.path().toStdString()}};
    gw::cli::UpcomingRun run;
    run.env = [&env](const char *name) -> const char * {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
    run.programFolder = testsupport::sourceDir().toStdString();
    run.today = {24, 12, 2026};
    if (days >= 0)
        run.days = days;
    const gw::cli::UpcomingResult result = gw::cli::runUpcoming(run);

    output.replace("%C", config).replace("%D", documents);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(QString::fromStdString(exitCode == 0 ? result.out : result.error), output);
    if (exitCode != 0)
        QVERIFY(result.out.empty());

    QStringList after;
    for (QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        after << it.next() + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    QCOMPARE(after, before); // nothing written
}

void TestUpcoming::datedNames_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("written by Gladwick") << QByteArray::fromStdString(
        gw::formatList(fixture::listOf({"Mara Lind|8.1.1981", "Oliver Grant|28.12.1990"})));
    QTest::newRow("byte-order mark, LF and CR ends")
        << QByteArray("\xEF\xBB\xBF"
                      "2\nAnna\rBen\n 3\r\n$1C\n+4\n-2\n1990x\n\t1985");
    QTest::newRow("fields missing at the end") << QByteArray("3\r\nA\r\nB\r\nC\r\n1\r\n2");
    QTest::newRow("zero bytes end lines") << QByteArray("1\0Zed\0"
                                                        "5\0"
                                                        "6\0"
                                                        "2000",
                                                        14);
    QTest::newRow("no entries") << QByteArray("0\r\n\r\n");
    QTest::newRow("no entries but text") << QByteArray("0\r\nAnna");
    QTest::newRow("count too large") << QByteArray("501\r\n");
    QTest::newRow("count not a number") << QByteArray("many\r\nAnna");
    QTest::newRow("empty file") << QByteArray();
}

void TestUpcoming::datedNames()
{
    // The command reads only the first four fields; what it reads is what the
    // windows' list reader gives, and it refuses what that refuses.
    QFETCH(QByteArray, bytes);
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const gw::Loaded<gw::BirthdayList> list = gw::parseList(view);
    const auto people = gw::cli::readDatedNames(view);
    QCOMPARE(people.has_value(), list.value.has_value());
    if (!people)
        return;
    QCOMPARE(people->size(), list->entries.size());
    for (std::size_t i = 0; i < people->size(); ++i) {
        const gw::cli::DatedName &p = (*people)[i];
        const gw::BirthdayEntry &e = list->entries[i];
        QCOMPARE(std::string(p.name), e.name);
        QCOMPARE(p.birthDay, gw::readInt32(e.birthDay));
        QCOMPARE(p.birthMonth, gw::readInt32(e.birthMonth));
        QCOMPARE(p.birthYear, gw::knownYear(e.birthYear));
    }
}

QTEST_APPLESS_MAIN(TestUpcoming)
#include "test_upcoming.moc"
