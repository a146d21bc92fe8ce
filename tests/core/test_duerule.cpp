// The due rule and the belated rule as Reminder and the command line use them
// (the lead-time table is tested with the settings).
#include "core/birthdaylist.h"
#include "core/duerule.h"
#include "entrybuilder.h"

#include <QTest>

#include <optional>

using gw::BelatedBirthday;
using gw::CalendarDate;
using gw::DueAction;

Q_DECLARE_METATYPE(gw::CalendarDate)
Q_DECLARE_METATYPE(gw::DueAction)
Q_DECLARE_METATYPE(std::optional<gw::CalendarDate>)
Q_DECLARE_METATYPE(std::optional<gw::BelatedBirthday>)
Q_DECLARE_METATYPE(std::optional<qlonglong>)

using testsupport::entry;

namespace {

gw::BirthdayEntry withoutYear(gw::BirthdayEntry e)
{
    e.birthYear.clear();
    return e;
}

} // namespace

class TestDueRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dueAction_data();
    void dueAction();
    void comingAge_data();
    void comingAge();
    void belated_data();
    void belated();
    void belatedAcrossTheYearEnd();
    void dayNumbers();
    void countedBirthday_data();
    void countedBirthday();
};

void TestDueRule::dueAction_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<int>("leadTime");
    QTest::addColumn<QByteArray>("remindOn");
    QTest::addColumn<QByteArray>("remindArmed");
    QTest::addColumn<DueAction>("action");

    QTest::newRow("today") << 0 << 0 << QByteArray("1") << QByteArray("1") << DueAction::Remind;
    QTest::newRow("last day of the lead time")
        << 10 << 10 << QByteArray("1") << QByteArray("1") << DueAction::Remind;
    QTest::newRow("a day beyond re-arms")
        << 11 << 10 << QByteArray("1") << QByteArray("0") << DueAction::Rearm;
    QTest::newRow("beyond, switched off, re-arms")
        << 11 << 10 << QByteArray("0") << QByteArray("0") << DueAction::Rearm;
    QTest::newRow("dismissed") << 3 << 10 << QByteArray("1") << QByteArray("0") << DueAction::None;
    QTest::newRow("switched off") << 3 << 10 << QByteArray("0") << QByteArray("1") << DueAction::None;
    QTest::newRow("only exactly 1 counts")
        << 3 << 10 << QByteArray("1 ") << QByteArray("01") << DueAction::None;
    QTest::newRow("empty flags") << 0 << 0 << QByteArray() << QByteArray() << DueAction::None;
}

void TestDueRule::dueAction()
{
    QFETCH(int, daysLeft);
    QFETCH(int, leadTime);
    QFETCH(QByteArray, remindOn);
    QFETCH(QByteArray, remindArmed);
    QFETCH(DueAction, action);
    QCOMPARE(gw::dueAction(daysLeft, leadTime, remindOn.toStdString(), remindArmed.toStdString()), action);
}

void TestDueRule::comingAge_data()
{
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<CalendarDate>("today");
    QTest::addColumn<std::optional<qlonglong>>("age");

    // Born 29 February.
    const QByteArray y2000("2000");
    QTest::newRow("the day before, common year") << y2000 << CalendarDate{27, 2, 2023} << std::optional(23LL);
    QTest::newRow("counted on 28 February") << y2000 << CalendarDate{28, 2, 2023} << std::optional(23LL);
    QTest::newRow("the day after") << y2000 << CalendarDate{1, 3, 2023} << std::optional(24LL);
    QTest::newRow("28 February, leap year") << y2000 << CalendarDate{28, 2, 2024} << std::optional(24LL);
    QTest::newRow("29 February, leap year") << y2000 << CalendarDate{29, 2, 2024} << std::optional(24LL);
    QTest::newRow("no year, on the day")
        << QByteArray() << CalendarDate{29, 2, 2024} << std::optional<qlonglong>();
    QTest::newRow("no year, the day before")
        << QByteArray() << CalendarDate{28, 2, 2024} << std::optional<qlonglong>();
    QTest::newRow("year without digits")
        << QByteArray("?") << CalendarDate{1, 1, 2024} << std::optional<qlonglong>();
}

void TestDueRule::comingAge()
{
    QFETCH(QByteArray, year);
    QFETCH(CalendarDate, today);
    QFETCH(std::optional<qlonglong>, age);
    QCOMPARE(gw::comingAge(gw::birthdayStatus("29", "2", year.toStdString(), today)), age);
}

void TestDueRule::belated_data()
{
    QTest::addColumn<gw::BirthdayEntry>("entry");
    QTest::addColumn<std::optional<CalendarDate>>("lastRun");
    QTest::addColumn<std::optional<BelatedBirthday>>("belated");

    // Today is 15 June 2024 in every row.
    const std::optional<BelatedBirthday> none;
    QTest::newRow("last run 3 days ago, birthday 2 days ago")
        << entry("Ada", 13, 6, 1990) << std::optional(CalendarDate{12, 6, 2024})
        << std::optional(BelatedBirthday{2, 34});
    QTest::newRow("yesterday") << entry("Ada", 14, 6, 1990) << std::optional(CalendarDate{12, 6, 2024})
                               << std::optional(BelatedBirthday{1, 34});
    QTest::newRow("on the day of the last run")
        << entry("Ada", 12, 6, 1990) << std::optional(CalendarDate{12, 6, 2024}) << none;
    QTest::newRow("last run yesterday")
        << entry("Ada", 14, 6, 1990) << std::optional(CalendarDate{14, 6, 2024}) << none;
    QTest::newRow("ran today already")
        << entry("Ada", 14, 6, 1990) << std::optional(CalendarDate{15, 6, 2024}) << none;
    QTest::newRow("birthday today is due, not belated")
        << entry("Ada", 15, 6, 1990) << std::optional(CalendarDate{10, 6, 2024}) << none;
    QTest::newRow("20 days off: 14 days ago counts")
        << entry("Ada", 1, 6, 1990) << std::optional(CalendarDate{26, 5, 2024})
        << std::optional(BelatedBirthday{14, 34});
    QTest::newRow("20 days off: 15 days ago does not")
        << entry("Ada", 31, 5, 1990) << std::optional(CalendarDate{26, 5, 2024}) << none;
    QTest::newRow("no year: the day, no age")
        << withoutYear(entry("Ada", 13, 6, 1990)) << std::optional(CalendarDate{12, 6, 2024})
        << std::optional(BelatedBirthday{2, std::nullopt});
    QTest::newRow("no year, 14 days ago")
        << withoutYear(entry("Ada", 1, 6, 1990)) << std::optional(CalendarDate{26, 5, 2024})
        << std::optional(BelatedBirthday{14, std::nullopt});
    QTest::newRow("first run") << entry("Ada", 13, 6, 1990) << std::optional<CalendarDate>() << none;
    QTest::newRow("dismissed") << entry("Ada", 13, 6, 1990, {}, "1", "0")
                               << std::optional(CalendarDate{12, 6, 2024}) << none;
    QTest::newRow("switched off") << entry("Ada", 13, 6, 1990, {}, "0", "1")
                                  << std::optional(CalendarDate{12, 6, 2024}) << none;
    QTest::newRow("clock set back") << entry("Ada", 13, 6, 1990) << std::optional(CalendarDate{20, 6, 2024})
                                    << none;
    QTest::newRow("beyond the limit, long off")
        << entry("Ada", 30, 12, 1990) << std::optional(CalendarDate{28, 12, 2023}) << none;
}

void TestDueRule::belated()
{
    QFETCH(gw::BirthdayEntry, entry);
    QFETCH(std::optional<CalendarDate>, lastRun);
    QFETCH(std::optional<BelatedBirthday>, belated);
    QCOMPARE(gw::belatedBirthday(entry, lastRun, CalendarDate{15, 6, 2024}), belated);
}

void TestDueRule::belatedAcrossTheYearEnd()
{
    // Born 29 February: counted on 28 February 2023, the age reached then.
    QCOMPARE(
        gw::belatedBirthday(entry("Ada", 29, 2, 2000), CalendarDate{20, 2, 2023}, CalendarDate{3, 3, 2023}),
        (BelatedBirthday{3, 23}));
    QCOMPARE(
        gw::belatedBirthday(entry("Ada", 30, 12, 1990), CalendarDate{28, 12, 2023}, CalendarDate{2, 1, 2024}),
        (BelatedBirthday{3, 33}));
    QCOMPARE(
        gw::belatedBirthday(entry("Ada", 1, 1, 1990), CalendarDate{30, 12, 2023}, CalendarDate{2, 1, 2024}),
        (BelatedBirthday{1, 34}));
}

void TestDueRule::dayNumbers()
{
    QCOMPARE(gw::dayNumber({1, 1, 1970}), 0);
    QCOMPARE(gw::dayNumber({24, 12, 2026}), 20811);
    QCOMPARE(gw::dayNumber({31, 12, 1969}), -1);
    for (std::int64_t n = -800; n < 80000; n += 7) {
        const CalendarDate date = gw::dateOfDayNumber(n);
        QCOMPARE(gw::dayNumber(date), n);
        QVERIFY(gw::dayOfYear(date.year, date.month, date.day) > 0);
    }
    QCOMPARE(gw::addDays({28, 2, 2024}, 1), (CalendarDate{29, 2, 2024}));
    QCOMPARE(gw::addDays({28, 2, 2023}, 1), (CalendarDate{1, 3, 2023}));
    QCOMPARE(gw::addDays({1, 1, 2024}, -1), (CalendarDate{31, 12, 2023}));
    QCOMPARE(gw::isoDate({5, 3, 2024}), std::string("2024-03-05"));
}

void TestDueRule::countedBirthday_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<CalendarDate>("today");
    QTest::addColumn<CalendarDate>("counted");

    QTest::newRow("today") << 24 << 12 << CalendarDate{24, 12, 2026} << CalendarDate{24, 12, 2026};
    QTest::newRow("later this year") << 28 << 12 << CalendarDate{24, 12, 2026} << CalendarDate{28, 12, 2026};
    QTest::newRow("next year") << 2 << 1 << CalendarDate{24, 12, 2026} << CalendarDate{2, 1, 2027};
    QTest::newRow("29 February, common year")
        << 29 << 2 << CalendarDate{1, 2, 2023} << CalendarDate{28, 2, 2023};
    QTest::newRow("29 February, on 28th of a common year")
        << 29 << 2 << CalendarDate{28, 2, 2023} << CalendarDate{28, 2, 2023};
    QTest::newRow("29 February, next year leap")
        << 29 << 2 << CalendarDate{1, 12, 2023} << CalendarDate{29, 2, 2024};
    QTest::newRow("29 February, leap year")
        << 29 << 2 << CalendarDate{1, 2, 2024} << CalendarDate{29, 2, 2024};
    QTest::newRow("31 April") << 31 << 4 << CalendarDate{1, 4, 2024} << CalendarDate{30, 4, 2024};
}

void TestDueRule::countedBirthday()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(CalendarDate, today);
    QFETCH(CalendarDate, counted);
    QCOMPARE(gw::countedBirthday(day, month, today), counted);
}

QTEST_APPLESS_MAIN(TestDueRule)
#include "test_duerule.moc"
