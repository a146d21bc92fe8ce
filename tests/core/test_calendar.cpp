#include "core/calendar.h"

#include <QDate>
#include <QTest>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

using gw::BirthdayStatus;
using gw::CalendarDate;

Q_DECLARE_METATYPE(gw::CalendarDate)
Q_DECLARE_METATYPE(std::optional<int>)

class TestCalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void status_data();
    void status();
    void fromTexts_data();
    void fromTexts();
    void yearKnown_data();
    void yearKnown();
    void unknownSortsLastAscending_data();
    void unknownSortsLastAscending();
    void everyDayInRange();
    void dayOfYear_data();
    void dayOfYear();
    void leapYears();
    void todayIsTheLocalDate();
};

void TestCalendar::status_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<CalendarDate>("today");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("daysLeft");

    QTest::newRow("birthday today") << 15 << 6 << 2000 << CalendarDate{15, 6, 2024} << 24 << 0;
    QTest::newRow("birthday tomorrow") << 15 << 6 << 2000 << CalendarDate{14, 6, 2024} << 23 << 1;
    QTest::newRow("day after, common year") << 15 << 6 << 2000 << CalendarDate{16, 6, 2023} << 23 << 364;
    QTest::newRow("day after, leap year") << 15 << 6 << 2000 << CalendarDate{16, 6, 2024} << 24 << 365;
    QTest::newRow("new year's eve 2023") << 1 << 1 << 2000 << CalendarDate{31, 12, 2023} << 23 << 1;
    QTest::newRow("new year's eve 2024") << 1 << 1 << 2000 << CalendarDate{31, 12, 2024} << 24 << 1;
    QTest::newRow("new year's day 2023") << 31 << 12 << 2000 << CalendarDate{1, 1, 2023} << 22 << 364;
    QTest::newRow("new year's day 2024") << 31 << 12 << 2000 << CalendarDate{1, 1, 2024} << 23 << 365;
    QTest::newRow("1 February from 1 March 2024") << 1 << 2 << 2000 << CalendarDate{1, 3, 2024} << 24 << 337;
    QTest::newRow("1 March from 1 December 2023") << 1 << 3 << 2000 << CalendarDate{1, 12, 2023} << 23 << 90;
    QTest::newRow("1 March from 1 December 2024") << 1 << 3 << 2000 << CalendarDate{1, 12, 2024} << 24 << 91;
    QTest::newRow("29 February, 28th, leap") << 29 << 2 << 2000 << CalendarDate{28, 2, 2024} << 23 << 1;
    QTest::newRow("29 February, 29th, leap") << 29 << 2 << 2000 << CalendarDate{29, 2, 2024} << 24 << 0;
    QTest::newRow("age on the eve") << 10 << 3 << 1990 << CalendarDate{9, 3, 2024} << 33 << 1;
    QTest::newRow("age on the day") << 10 << 3 << 1990 << CalendarDate{10, 3, 2024} << 34 << 0;
    QTest::newRow("born in the future") << 1 << 7 << 2030 << CalendarDate{15, 6, 2024} << -7 << 16;

    // Days a month lacks count as its last day, and the age goes up on that day.
    QTest::newRow("29 February on 28th, common") << 29 << 2 << 2000 << CalendarDate{28, 2, 2023} << 23 << 0;
    QTest::newRow("29 February on 27th, common") << 29 << 2 << 2000 << CalendarDate{27, 2, 2023} << 22 << 1;
    QTest::newRow("29 February on 1 March, common")
        << 29 << 2 << 2000 << CalendarDate{1, 3, 2023} << 23 << 364;
    QTest::newRow("29 February on 1 March, leap") << 29 << 2 << 2000 << CalendarDate{1, 3, 2024} << 24 << 365;
    QTest::newRow("28 February on 28th, common") << 28 << 2 << 2000 << CalendarDate{28, 2, 2023} << 23 << 0;
    QTest::newRow("28 February on 28th, leap") << 28 << 2 << 2000 << CalendarDate{28, 2, 2024} << 24 << 0;
    QTest::newRow("28 February on 1 March, leap") << 28 << 2 << 2000 << CalendarDate{1, 3, 2024} << 24 << 364;
    QTest::newRow("1 March on 28 February, common") << 1 << 3 << 2000 << CalendarDate{28, 2, 2023} << 22 << 1;
    QTest::newRow("1 March on 28 February, leap") << 1 << 3 << 2000 << CalendarDate{28, 2, 2024} << 23 << 2;
    QTest::newRow("1 March on 1 March, common") << 1 << 3 << 2000 << CalendarDate{1, 3, 2023} << 23 << 0;
    QTest::newRow("1 March on 1 March, leap") << 1 << 3 << 2000 << CalendarDate{1, 3, 2024} << 24 << 0;
    QTest::newRow("31 April on 29 April") << 31 << 4 << 2000 << CalendarDate{29, 4, 2024} << 23 << 1;
    QTest::newRow("31 April on 30 April") << 31 << 4 << 2000 << CalendarDate{30, 4, 2024} << 24 << 0;
    QTest::newRow("31 April on 1 May") << 31 << 4 << 2000 << CalendarDate{1, 5, 2024} << 24 << 365;
    QTest::newRow("31 April from 1 April") << 31 << 4 << 2000 << CalendarDate{1, 4, 2024} << 23 << 29;
    QTest::newRow("30 February from 1 February 2024")
        << 30 << 2 << 2000 << CalendarDate{1, 2, 2024} << 23 << 28;
    QTest::newRow("30 February on 29 February 2024")
        << 30 << 2 << 2000 << CalendarDate{29, 2, 2024} << 24 << 0;
    QTest::newRow("30 February on 28 February 2023")
        << 30 << 2 << 2000 << CalendarDate{28, 2, 2023} << 23 << 0;
    QTest::newRow("30 February from 1 March 2024")
        << 30 << 2 << 2000 << CalendarDate{1, 3, 2024} << 24 << 365;

    // Impossible stored values are pulled into range for the count only.
    QTest::newRow("month 0 counts as January") << 15 << 0 << 2000 << CalendarDate{1, 1, 2024} << 23 << 14;
    QTest::newRow("month 13 counts as December") << 5 << 13 << 2000 << CalendarDate{1, 12, 2024} << 23 << 4;
    QTest::newRow("day 0 counts as the 1st") << 0 << 5 << 2000 << CalendarDate{1, 5, 2024} << 24 << 0;
    QTest::newRow("day 99 counts as the last") << 99 << 6 << 2000 << CalendarDate{1, 6, 2024} << 23 << 29;
    QTest::newRow("all zero") << 0 << 0 << 0 << CalendarDate{2, 1, 2024} << 2024 << 365;
    QTest::newRow("extreme values wrap the age")
        << INT_MIN << INT_MAX << INT_MIN << CalendarDate{15, 6, 2024} << -2147481625 << 169;
}

void TestCalendar::status()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(CalendarDate, today);
    QFETCH(int, age);
    QFETCH(int, daysLeft);
    const BirthdayStatus status = gw::birthdayStatus(day, month, year, today);
    QCOMPARE(status.age, std::optional(age));
    QCOMPARE(status.daysLeft, daysLeft);
    // Without a year the same day is counted, and there is no age at all.
    QCOMPARE(gw::birthdayStatus(day, month, std::nullopt, today), (BirthdayStatus{std::nullopt, daysLeft}));
}

void TestCalendar::fromTexts_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<QByteArray>("month");
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<std::optional<int>>("age");
    QTest::addColumn<int>("daysLeft");

    const std::optional<int> unknown;
    QTest::newRow("leading zeros") << QByteArray("05") << QByteArray("07") << QByteArray("1990")
                                   << std::optional(33) << 20;
    QTest::newRow("blanks and garbage")
        << QByteArray(" 5") << QByteArray("7th") << QByteArray("1990 AD") << std::optional(33) << 20;
    QTest::newRow("hex") << QByteArray("$5") << QByteArray("%111") << QByteArray("$7C6") << std::optional(33)
                         << 20;
    QTest::newRow("year 0 is a year")
        << QByteArray("5") << QByteArray("7") << QByteArray("0") << std::optional(2023) << 20;
    QTest::newRow("low 32 bits of the year")
        << QByteArray("5") << QByteArray("7") << QByteArray("4294969286") << std::optional(33) << 20;
    // No year: the day counts as for everyone, the age is unknown, not 2024 or 0.
    QTest::newRow("empty texts") << QByteArray() << QByteArray() << QByteArray() << unknown << 200;
    QTest::newRow("empty year") << QByteArray("15") << QByteArray("3") << QByteArray() << unknown << 274;
    QTest::newRow("year today") << QByteArray("15") << QByteArray("6") << QByteArray() << unknown << 0;
    QTest::newRow("year of blanks") << QByteArray("5") << QByteArray("7") << QByteArray("  ") << unknown
                                    << 20;
    QTest::newRow("year without digits")
        << QByteArray("5") << QByteArray("7") << QByteArray("unknown") << unknown << 20;
}

void TestCalendar::fromTexts()
{
    QFETCH(QByteArray, day);
    QFETCH(QByteArray, month);
    QFETCH(QByteArray, year);
    QFETCH(std::optional<int>, age);
    QFETCH(int, daysLeft);
    const BirthdayStatus status = gw::birthdayStatus(day.toStdString(), month.toStdString(),
                                                     year.toStdString(), CalendarDate{15, 6, 2024});
    QCOMPARE(status, (BirthdayStatus{age, daysLeft}));
}

void TestCalendar::yearKnown_data()
{
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<std::optional<int>>("known");

    const std::optional<int> unknown;
    QTest::newRow("empty") << QByteArray() << unknown;
    QTest::newRow("blanks and a tab") << QByteArray(" \t ") << unknown;
    QTest::newRow("a word") << QByteArray("n/a") << unknown;
    QTest::newRow("a sign alone") << QByteArray("-") << unknown;
    QTest::newRow("hex mark alone") << QByteArray("$") << unknown;
    QTest::newRow("no binary digit") << QByteArray("%2") << unknown;
    // Digits the number rule never reaches would read as 0, the current year's age.
    QTest::newRow("digits after a word") << QByteArray("year 1990") << unknown;
    QTest::newRow("a year") << QByteArray("1990") << std::optional(1990);
    QTest::newRow("blanks, then a year") << QByteArray("  1990") << std::optional(1990);
    QTest::newRow("text after the year") << QByteArray("1990 AD") << std::optional(1990);
    QTest::newRow("hex year") << QByteArray("$7C6") << std::optional(1990);
    QTest::newRow("zero") << QByteArray("0") << std::optional(0);
    QTest::newRow("below the editor's range") << QByteArray("1066") << std::optional(1066);
    QTest::newRow("low 32 bits") << QByteArray("4294969286") << std::optional(1990);
}

void TestCalendar::yearKnown()
{
    QFETCH(QByteArray, year);
    QFETCH(std::optional<int>, known);
    QCOMPARE(gw::yearKnown(year.toStdString()), known.has_value());
    QCOMPARE(gw::knownYear(year.toStdString()), known);
}

void TestCalendar::unknownSortsLastAscending_data()
{
    // An empty text is an unknown value.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    QTest::newRow("unknown first in table order")
        << QStringList{"", "1990", "1985"} << QStringList{"1985", "1990", ""}
        << QStringList{"", "1990", "1985"};
    QTest::newRow("two unknown keep their order")
        << QStringList{"2001", "", "1985", ""} << QStringList{"1985", "2001", "", ""}
        << QStringList{"", "", "2001", "1985"};
    QTest::newRow("negative and zero ages come before unknown")
        << QStringList{"", "0", "-7"} << QStringList{"-7", "0", ""} << QStringList{"", "0", "-7"};
    QTest::newRow("only unknown") << QStringList{"", ""} << QStringList{"", ""} << QStringList{"", ""};
}

void TestCalendar::unknownSortsLastAscending()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);
    std::vector<std::optional<std::int32_t>> keys;
    for (const QString &v : values)
        keys.push_back(v.isEmpty() ? std::nullopt : std::optional<std::int32_t>(v.toInt()));
    const auto shown = [](const std::vector<std::optional<std::int32_t>> &sorted) {
        QStringList out;
        for (const std::optional<std::int32_t> &k : sorted)
            out.append(k ? QString::number(*k) : QString());
        return out;
    };
    std::vector<std::optional<std::int32_t>> up = keys;
    std::stable_sort(up.begin(), up.end(), gw::unknownLastLess);
    QCOMPARE(shown(up), ascending);
    // Descending is the reversed comparison, as the lists sort.
    std::vector<std::optional<std::int32_t>> down = keys;
    std::stable_sort(down.begin(), down.end(),
                     [](const auto &x, const auto &y) { return gw::unknownLastLess(y, x); });
    QCOMPARE(shown(down), descending);
}

// Every birthday on every day of a common and a leap year: in range, 0
// exactly on the day the birthday is held, and the age up from that day on.
void TestCalendar::everyDayInRange()
{
    for (const int year : {2023, 2024}) {
        for (QDate date(year, 1, 1); date.year() == year; date = date.addDays(1)) {
            const CalendarDate today{date.day(), date.month(), year};
            for (int month = 1; month <= 12; ++month) {
                const int last = QDate(year, month, 1).daysInMonth();
                for (int day = 1; day <= 31; ++day) {
                    const BirthdayStatus status = gw::birthdayStatus(day, month, 2000, today);
                    const int daysLeft = status.daysLeft;
                    const QDate held(year, month, qMin(day, last));
                    const int age = year - 2000 - (held > date ? 1 : 0);
                    if (daysLeft < 0 || daysLeft > 365 || (daysLeft == 0) != (held == date) ||
                        status.age != std::optional(age))
                        QFAIL(qPrintable(QStringLiteral("%1.%2 on %3: %4 days, age %5")
                                             .arg(day)
                                             .arg(month)
                                             .arg(date.toString(Qt::ISODate))
                                             .arg(daysLeft)
                                             .arg(status.age.value_or(-1))));
                    if (held > date)
                        QCOMPARE(daysLeft, date.daysTo(held));
                }
            }
        }
    }
}

void TestCalendar::dayOfYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("number");

    QTest::newRow("1 January") << 2023 << 1 << 1 << 1;
    QTest::newRow("31 December, common") << 2023 << 12 << 31 << 365;
    QTest::newRow("31 December, leap") << 2024 << 12 << 31 << 366;
    QTest::newRow("1 March, leap") << 2024 << 3 << 1 << 61;
    QTest::newRow("29 February, leap") << 2024 << 2 << 29 << 60;
    QTest::newRow("29 February, common") << 2023 << 2 << 29 << 0;
    QTest::newRow("29 February 1900") << 1900 << 2 << 29 << 0;
    QTest::newRow("30 February") << 2024 << 2 << 30 << 0;
    QTest::newRow("31 April") << 2024 << 4 << 31 << 0;
    QTest::newRow("31 November") << 2024 << 11 << 31 << 0;
    QTest::newRow("day 0") << 2024 << 5 << 0 << 0;
    QTest::newRow("day 32") << 2024 << 1 << 32 << 0;
    QTest::newRow("month 0") << 2024 << 0 << 1 << 0;
    QTest::newRow("month 13") << 2024 << 13 << 1 << 0;
}

void TestCalendar::dayOfYear()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, number);
    QCOMPARE(gw::dayOfYear(year, month, day), number);
}

void TestCalendar::leapYears()
{
    for (const int year : {1600, 2000, 2004, 2024, 2400})
        QVERIFY2(gw::isLeapYear(year) && gw::daysInYear(year) == 366, qPrintable(QString::number(year)));
    for (const int year : {1700, 1900, 2023, 2100, 2025})
        QVERIFY2(!gw::isLeapYear(year) && gw::daysInYear(year) == 365, qPrintable(QString::number(year)));
}

void TestCalendar::todayIsTheLocalDate()
{
    // Read twice in case midnight falls between the two clocks.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QDate before = QDate::currentDate();
        const CalendarDate today = gw::systemClock()();
        if (before == QDate::currentDate()) {
            QCOMPARE(today, (CalendarDate{before.day(), before.month(), before.year()}));
            return;
        }
    }
    QFAIL("the date kept changing");
}

QTEST_APPLESS_MAIN(TestCalendar)
#include "test_calendar.moc"
