#include "formats/icalexport.h"

#include "entrybuilder.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace gw;

using testsupport::entry;

namespace {

// The events as the independent parser reads them.
QList<QJsonObject> readBack(const std::string &calendar)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Birthdays.ics");
    testsupport::writeBytes(path, QByteArray::fromStdString(calendar));
    const QByteArray out = testsupport::runTool(
        "/usr/bin/python3", {testsupport::sourceDir() + "/tests/formats/read_ics.py", path});
    QList<QJsonObject> events;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.isEmpty())
            events << QJsonDocument::fromJson(line).object();
    }
    return events;
}

QStringList strings(const QJsonValue &v)
{
    return v.toVariant().toStringList();
}

} // namespace

class TestIcalExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void independentParserReadsEveryEvent()
    {
        BirthdayList list;
        list.entries = {entry("Anna", "10", "3", "1970"),   entry("Leap Jörg", "29", "2", "1992"),
                        entry("Broken", "31", "4", "1980"), entry("Zeros", "05", "03", "1999"),
                        entry("Empty", "", "", ""),         entry("Comma, Semi; Colon:", "1", "1", "2000")};
        ical::ExportOptions options;
        options.summaryTemplate = "Geburtstag: %1";
        options.alarmTemplate = "%1 hat Geburtstag";
        options.leadDays = 3;
        const ical::ExportResult result = ical::exportCalendar(list, options);
        QCOMPARE(result.exported, 4);
        QCOMPARE(result.skipped, 2);
        QVERIFY(QByteArray::fromStdString(result.calendar).contains("BEGIN:VCALENDAR\r\nPRODID:") ||
                QByteArray::fromStdString(result.calendar).contains("BEGIN:VCALENDAR\r\n"));

        const QList<QJsonObject> events = readBack(result.calendar);
        QCOMPARE(events.size(), 4);
        QCOMPARE(events[0]["summary"].toString(), QString("Geburtstag: Anna"));
        QCOMPARE(events[0]["start"].toString(), QString("1970-03-10"));
        QCOMPARE(strings(events[0]["occurrences"]), (QStringList{"2023-03-10", "2024-03-10"}));
        QCOMPARE(events[1]["summary"].toString(), QString("Geburtstag: Leap Jörg"));
        QCOMPARE(strings(events[1]["occurrences"]), (QStringList{"2023-02-28", "2024-02-29"}));
        QCOMPARE(strings(events[2]["occurrences"]), (QStringList{"2023-03-05", "2024-03-05"}));
        QCOMPARE(events[3]["summary"].toString(), QString("Geburtstag: Comma, Semi; Colon:"));
        for (const QJsonObject &e : events) {
            QVERIFY(e["allDay"].toBool());
            QCOMPARE(e["transp"].toString(), QString("TRANSPARENT"));
            QCOMPARE(e["action"].toString(), QString("DISPLAY"));
            QCOMPARE(e["trigger"].toString(), QString("-P3D"));
            QVERIFY(e["description"].toString().endsWith(" hat Geburtstag"));
        }
    }

    void birthdaysWithoutAYear_data()
    {
        QTest::addColumn<QStringList>("dayMonthYear");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("occurrences"); // in 2023 and 2024

        QTest::newRow("no year") << QStringList{"15", "3", ""} << "2000-03-15"
                                 << QStringList{"2023-03-15", "2024-03-15"};
        QTest::newRow("29 February: a leap year's start, the last of February after")
            << QStringList{"29", "2", ""} << "2000-02-29" << QStringList{"2023-02-28", "2024-02-29"};
        QTest::newRow("a year without digits")
            << QStringList{"31", "12", "?"} << "2000-12-31" << QStringList{"2023-12-31", "2024-12-31"};
        QTest::newRow("1 January") << QStringList{"01", "01", ""} << "2000-01-01"
                                   << QStringList{"2023-01-01", "2024-01-01"};
        QTest::newRow("with a year, for comparison")
            << QStringList{"29", "2", "1992"} << "1992-02-29" << QStringList{"2023-02-28", "2024-02-29"};
    }
    void birthdaysWithoutAYear()
    {
        QFETCH(QStringList, dayMonthYear);
        QFETCH(QString, start);
        QFETCH(QStringList, occurrences);
        BirthdayList list;
        list.entries = {entry("Nora", dayMonthYear[0].toStdString(), dayMonthYear[1].toStdString(),
                              dayMonthYear[2].toStdString())};
        const ical::ExportResult result = ical::exportCalendar(list, {});
        QCOMPARE(result.exported, 1);
        QCOMPARE(result.skipped, 0);
        const QList<QJsonObject> events = readBack(result.calendar);
        QCOMPARE(events.size(), 1);
        QVERIFY(events[0]["allDay"].toBool());
        QCOMPARE(events[0]["start"].toString(), start);
        QCOMPARE(strings(events[0]["occurrences"]), occurrences);
        QCOMPARE(events[0]["summary"].toString(), QString("Nora's birthday")); // no age in it
    }

    // Only 29 February moves (to the month's last day); 28 February and the
    // days around it stay where they are, also in leap years.
    void daysAroundTheLeapDay()
    {
        BirthdayList list;
        list.entries = {entry("Feb 28", "28", "2", "1990"), entry("Mar 1", "1", "3", "1991"),
                        entry("Feb 29", "29", "2", "1992"), entry("Feb 27", "27", "2", "1993")};
        const QList<QJsonObject> events = readBack(ical::exportCalendar(list, {}).calendar);
        QCOMPARE(events.size(), 4);
        QCOMPARE(strings(events[0]["occurrences"]), (QStringList{"2023-02-28", "2024-02-28"}));
        QCOMPARE(strings(events[1]["occurrences"]), (QStringList{"2023-03-01", "2024-03-01"}));
        QCOMPARE(strings(events[2]["occurrences"]), (QStringList{"2023-02-28", "2024-02-29"}));
        QCOMPARE(strings(events[3]["occurrences"]), (QStringList{"2023-02-27", "2024-02-27"}));
    }

    void alarmOnTheDayForLeadTimeZero()
    {
        BirthdayList list;
        list.entries = {entry("Anna", "10", "3", "1970")};
        const QList<QJsonObject> events = readBack(ical::exportCalendar(list, {}).calendar);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]["summary"].toString(), QString("Anna's birthday"));
        QVERIFY(QStringList({"PT0S", "P0D", "-PT0S", "-P0D"}).contains(events[0]["trigger"].toString()));
    }

    void uidsStableAndDistinct()
    {
        BirthdayList list;
        list.entries = {entry("Anna", "10", "3", "1970"), entry("Ben", "1", "1", "1980"),
                        entry("Anna", "11", "4", "1971")};
        const QList<QJsonObject> first = readBack(ical::exportCalendar(list, {}).calendar);
        list.entries[1].birthYear = "1981"; // a changed date keeps its event
        list.entries.insert(list.entries.begin(), entry("Carl", "2", "2", "1990"));
        const QList<QJsonObject> second = readBack(ical::exportCalendar(list, {}).calendar);
        QCOMPARE(first.size(), 3);
        QCOMPARE(second.size(), 4);
        QSet<QString> uids;
        for (const QJsonObject &e : first)
            uids << e["uid"].toString();
        QCOMPARE(uids.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(second[i + 1]["uid"].toString(), first[i]["uid"].toString());
    }

    void emptyListIsAValidCalendar()
    {
        const ical::ExportResult result = ical::exportCalendar(BirthdayList{}, {});
        QCOMPARE(result.exported, 0);
        QVERIFY(result.calendar.starts_with("BEGIN:VCALENDAR\r\n"));
        QVERIFY(result.calendar.find("END:VCALENDAR") != std::string::npos);
        QVERIFY(readBack(result.calendar).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestIcalExport)
#include "test_icalexport.moc"
