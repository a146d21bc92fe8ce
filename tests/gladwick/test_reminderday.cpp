// The day in an open Gladwick and Reminder on request: the lists turn to the
// new day in place (order, selection and scroll kept, a sorted list sorted
// again) but not under an open editor; "Show today's reminders" starts
// Reminder without its logon wait, or says that nothing would show.
#include "appfixture.h"
#include "core/reminderrun.h"
#include "desktop/appconfig.h"
#include "desktop/dayturn.h"
#include "desktop/textconv.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>

using namespace appfixture;

namespace {

QTreeWidget *allList(gw::GladwickApp &app)
{
    return app.mainWindow()->findChild<QTreeWidget *>(QStringLiteral("list0"));
}

// Name, days left and whether the row has today's colour, row by row.
QStringList rowsOf(QTreeWidget *list)
{
    QStringList rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = list->topLevelItem(r);
        rows << row->text(0) + u' ' + row->text(5) +
                    (row->background(0).color() == QColor(0, 193, 193) ? "*" : "");
    }
    return rows;
}

// Gladwick on a day the test moves on.
struct OpenApp {
    Profile profile;
    ProgramFolder program;
    testsupport::FakeDesktopServices desktop;
    gw::CalendarDate day;
    std::unique_ptr<gw::GladwickApp> app;

    OpenApp(const gw::BirthdayList &list, gw::CalendarDate start) : day(start)
    {
        prepareProfile(profile, program, list);
        gw::GladwickOptions options = optionsFor(program, desktop);
        options.clock = [this] { return day; };
        app = std::make_unique<gw::GladwickApp>(std::move(options));
        if (!app->startUp())
            qFatal("start-up failed");
        app->mainWindow()->show();
    }
};

} // namespace

class TestReminderDay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextMidnight_data();
    void nextMidnight();
    void listsTurnInPlace();
    void turnWaitsForTheEditor();
    void remindersNow_data();
    void remindersNow();
};

void TestReminderDay::nextMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");      // local time
    QTest::addColumn<QString>("midnight"); // local time of the answer
    QTest::addColumn<qint64>("secondsAhead");
    QTest::newRow("evening") << QByteArray("Europe/Berlin") << "2024-06-15 23:59:45"
                             << "2024-06-16 00:00:00" << qint64(15);
    QTest::newRow("just after midnight") << QByteArray("Europe/Berlin") << "2024-06-16 00:00:00"
                                         << "2024-06-17 00:00:00" << qint64(24 * 3600);
    QTest::newRow("before the clocks go back") << QByteArray("Europe/Berlin") << "2024-10-26 12:00:00"
                                               << "2024-10-27 00:00:00" << qint64(12 * 3600);
    QTest::newRow("a day of 25 hours") << QByteArray("Europe/Berlin") << "2024-10-27 00:00:00"
                                       << "2024-10-28 00:00:00" << qint64(25 * 3600);
    // Santiago skips midnight when summer time starts: the day begins at 01:00.
    QTest::newRow("a zone without that midnight") << QByteArray("America/Santiago") << "2024-09-07 12:00:00"
                                                  << "2024-09-08 01:00:00" << qint64(12 * 3600);
}

void TestReminderDay::nextMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, midnight);
    QFETCH(qint64, secondsAhead);
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    ::tzset();
    std::tm local{};
    QVERIFY(::strptime(now.toLatin1().constData(), "%Y-%m-%d %H:%M:%S", &local));
    local.tm_isdst = -1;
    const std::time_t start = std::mktime(&local);
    const std::time_t next = gw::nextLocalMidnight(start);
    std::tm out{};
    localtime_r(&next, &out);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &out);
    if (before.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    ::tzset();
    QCOMPARE(QString::fromLatin1(text), midnight);
    QCOMPARE(qint64(next - start), secondsAhead);
}

void TestReminderDay::listsTurnInPlace()
{
    // 15 June: Ann's birthday is today, Ben's tomorrow; enough people to scroll.
    gw::BirthdayList list;
    list.entries = {entry("Ann", 15, 6, 1980), entry("Ben", 16, 6, 1990)};
    for (int i = 0; i < 40; ++i)
        list.entries.push_back(entry("Person " + std::to_string(i), 1 + i % 28, 1 + (i + 7) % 12, 1970));
    OpenApp open(list, {15, 6, 2024});
    QTreeWidget *all = allList(*open.app);
    QCOMPARE(rowsOf(all).mid(0, 2), (QStringList{"Ann 0*", "Ben 1"}));

    // Sorted by days left, Ben selected, scrolled down a little.
    QHeaderView *header = all->header();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(5) + header->sectionSize(5) / 2, header->height() / 2));
    QCOMPARE(rowsOf(all).mid(0, 2), (QStringList{"Ann 0*", "Ben 1"}));
    all->setCurrentItem(all->topLevelItem(1));
    all->verticalScrollBar()->setValue(3);
    const int scroll = all->verticalScrollBar()->value();
    QVERIFY(scroll > 0);

    open.day = {16, 6, 2024};
    open.app->turnDay();
    // Ben is today's now and comes first; Ann's next birthday is a year away.
    QCOMPARE(rowsOf(all).first(), QString("Ben 0*"));
    QCOMPARE(rowsOf(all).last(), QString("Ann 365"));
    QCOMPARE(all->currentItem()->text(0), QString("Ben"));
    QVERIFY(all->currentItem()->isSelected());
    QCOMPARE(all->verticalScrollBar()->value(), scroll);
    QCOMPARE(rowsOf(all).filter("*").size(), 1);
    QCOMPARE(open.app->mainWindow()->selectedEntryIndex(), std::optional<int>(1));

    // A month list made on the old day turns too; one made later is filled for the new day.
    open.app->mainWindow()->setCurrentTab(6);
    open.app->mainWindow()->fillMonthList(6);
    open.day = {17, 6, 2024};
    open.app->turnDay();
    QTreeWidget *june = open.app->mainWindow()->findChild<QTreeWidget *>(QStringLiteral("list6"));
    QCOMPARE(rowsOf(june).mid(0, 2), (QStringList{"Ann 364", "Ben 365"}));
}

void TestReminderDay::turnWaitsForTheEditor()
{
    gw::BirthdayList list;
    list.entries = {entry("Ann", 15, 6, 1980), entry("Ben", 16, 6, 1990)};
    OpenApp open(list, {15, 6, 2024});
    QTreeWidget *all = allList(*open.app);
    QDialog editor(open.app->mainWindow());
    editor.setModal(true);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    open.day = {16, 6, 2024};
    open.app->turnDay();
    QCOMPARE(rowsOf(all), (QStringList{"Ann 0*", "Ben 1"}));
    // Closed: the main window has the focus again, and the lists turn.
    editor.close();
    open.app->mainWindow()->activateWindow();
    QTRY_COMPARE(rowsOf(all), (QStringList{"Ann 365", "Ben 0*"}));
}

void TestReminderDay::remindersNow_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("armed");
    QTest::addColumn<int>("lastRunDaysAgo"); // 0: none recorded
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("outcome"); // "started", or the message's text

    QTest::newRow("due today") << 0 << "1" << 0 << true << "started";
    QTest::newRow("due in the lead time") << 5 << "1" << 0 << true << "started";
    QTest::newRow("a birthday missed two days ago") << -2 << "1" << 4 << true << "started";
    QTest::newRow("dismissed") << 0 << "0" << 0 << true << "There are no reminders to show now.";
    QTest::newRow("outside the lead time") << 20 << "1" << 0 << true << "There are no reminders to show now.";
    QTest::newRow("Reminder does not start")
        << 0 << "1" << 0 << false << "Gladwick Reminder could not be started.";
}

void TestReminderDay::remindersNow()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, armed);
    QFETCH(int, lastRunDaysAgo);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, outcome);

    const QDate today(2024, 6, 15);
    const QDate birthday = today.addDays(daysLeft);
    gw::BirthdayEntry entry = testsupport::entry("Ann", birthday.day(), birthday.month(), 1980);
    entry.remindArmed = armed.toStdString();
    gw::BirthdayList list;
    list.entries = {entry};
    // Ten days ahead.
    Profile profile;
    ProgramFolder program;
    prepareProfile(profile, program, list, {{gw::Settings::LeadTimeIndex, "6"}});
    if (lastRunDaysAgo > 0)
        QVERIFY(
            gw::AppConfig::ofProfile(profile.layout()).setReminderLastRun(today.addDays(-lastRunDaysAgo)));
    testsupport::FakeDesktopServices desktop;
    desktop.startSucceeds = startSucceeds;
    gw::GladwickApp app(optionsFor(program, desktop, {15, 6, 2024}));
    QVERIFY(app.startUp());

    app.mainWindow()->commandAction(gw::MainWindow::Command::ShowTodaysReminders)->trigger();
    if (outcome == "started" || !startSucceeds) {
        QCOMPARE(desktop.startedPrograms.size(), 1);
        QCOMPARE(desktop.startedPrograms[0].program, program.qpath() + "data/Reminder");
        QCOMPARE(desktop.startedPrograms[0].arguments, QStringList{"--now"});
        QCOMPARE(desktop.startedPrograms[0].workingFolder, program.qpath() + "data");
    } else {
        QVERIFY(desktop.startedPrograms.isEmpty());
    }
    if (outcome == "started") {
        QVERIFY(desktop.messages.isEmpty());
    } else {
        QCOMPARE(desktop.messages.size(), 1);
        QCOMPARE(desktop.messages[0].text, outcome);
        QCOMPARE(desktop.messages[0].beepBefore, !startSucceeds);
    }
    app.closePath();
}

QTEST_MAIN(TestReminderDay)
#include "test_reminderday.moc"
