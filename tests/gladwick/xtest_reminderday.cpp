// The staged Gladwick under a real X server, its clock set by libfaketime:
// left open over midnight, its list shows the new day's colour within
// seconds; "Show today's reminders" brings up Reminder's window at once.
#include "core/birthdaylist.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString mainTitle = "^GLADWICK v\\.1\\.3$";

// Ann's birthday is on 16 June, Ben's on 15 June: one row each, Ann first.
void writeProfile(const QString &home)
{
    gw::Settings settings = *gw::parseSettings(
        testsupport::readBytes(testsupport::stageDir() + "/data/config.txt").toStdString());
    settings[gw::Settings::AutostartDone] = "1";
    settings[gw::Settings::UpdateCheckMode] = "2";
    settings[gw::Settings::MainWindowX] = "40";
    settings[gw::Settings::MainWindowY] = "40";
    settings[gw::Settings::SoundOn] = "0";
    settings[gw::Settings::LeadTimeIndex] = "0";
    settings[gw::Settings::DataFolder] =
        QDir(testsupport::stageDir()).canonicalPath().toStdString() + "/data";
    gw::BirthdayList list;
    list.entries = {{"Ann", "16", "6", "1980", "1", "1", "", "", "", "", "", "", "", "", "", ""},
                    {"Ben", "15", "6", "1990", "1", "1", "", "", "", "", "", "", "", "", "", ""}};
    testsupport::writeBytes(home + "/.config/Corvane/Gladwick/v.1.3/config.txt",
                            QByteArray::fromStdString(gw::formatSettingsReminder(settings)));
    testsupport::writeBytes(home + "/Documents/Corvane/Gladwick/v.1.3/list.txt",
                            QByteArray::fromStdString(gw::formatList(list)));
}

// Where the screen shows today's colour; empty when nowhere.
QRect todayColourOnScreen(const QString &home)
{
    const QString picture = home + "/screen.png";
    testsupport::runTool("/usr/bin/import", {"-window", "root", picture});
    const QString box = QString::fromLatin1(
        testsupport::runTool("/usr/bin/convert", {picture, "-fill", "black", "+opaque", "rgb(0,193,193)",
                                                  "-format", "%@", "info:"}));
    // WxH+X+Y
    const QStringList parts = box.trimmed().split(QRegularExpression("[x+]"));
    if (parts.size() != 4 || parts[0].toInt() <= 1)
        return {};
    return QRect(parts[2].toInt(), parts[3].toInt(), parts[0].toInt(), parts[1].toInt());
}

struct Gladwick {
    QTemporaryDir home;
    QProcess process;

    explicit Gladwick(const QString &start)
    {
        writeProfile(home.path());
        QProcessEnvironment env = testsupport::homeEnvironment(home.path());
        if (!testsupport::addFakeTime(env, start))
            qFatal("libfaketime is missing (package faketime)");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(testsupport::stageDir() + "/Gladwick", {});
    }
    ~Gladwick()
    {
        testsupport::runTool("wmctrl", {"-c", "GLADWICK v.1.3"});
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

class XTestReminderDay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openOverMidnight();
    void showTodaysReminders();
};

void XTestReminderDay::openOverMidnight()
{
    Gladwick gladwick("@2024-06-15 23:59:45");
    const QString window = testsupport::waitForWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QTest::qWait(500);
    // Ben's row, the second, has today's colour.
    const QRect before = todayColourOnScreen(gladwick.home.path());
    QVERIFY2(before.isValid(), "no row has today's colour");

    // After midnight Ann's row, the first, has it instead, and Ben's no longer.
    QElapsedTimer clock;
    clock.start();
    QRect after = before;
    while (after == before && clock.elapsed() < 40000) {
        QTest::qWait(1000);
        after = todayColourOnScreen(gladwick.home.path());
    }
    testsupport::saveScreen("gladwick-after-midnight");
    QVERIFY2(after.isValid() && after != before, "the list did not turn to the new day");
    QCOMPARE(after.height(), before.height());
    QVERIFY2(after.bottom() < before.top(), "today's colour is not one row higher");
}

void XTestReminderDay::showTodaysReminders()
{
    Gladwick gladwick("@2024-06-15 12:00:00");
    const QString window = testsupport::waitForWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    // Its place: the six of the original design, the five files in and out, sync,
    // restore, belated reminders, then it.
    testsupport::chooseFirstMenuItem(window, 15);
    // Without the logon wait: the window comes at once.
    const QString reminder = testsupport::waitForWindow("^Gladwick Reminder$", 30000);
    QVERIFY2(!reminder.isEmpty(), "no reminder window");
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    testsupport::saveScreen("reminder-from-the-menu");
    // OK; Reminder then writes and ends.
    testsupport::runTool("xdotool", {"mousemove", "--window", reminder, "368", "248", "click", "1"});
    QElapsedTimer ending;
    ending.start();
    while (!testsupport::runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gladwick Reminder$"})
                .isEmpty() &&
           ending.elapsed() < 20000)
        QTest::qWait(200);
    QVERIFY2(ending.elapsed() < 20000, "the reminder window stayed");
    QVERIFY(QFile::exists(gladwick.home.path() + "/.config/Corvane/Gladwick/v.1.3/gladwick.conf"));
}

QTEST_GUILESS_MAIN(XTestReminderDay)
#include "xtest_reminderday.moc"
