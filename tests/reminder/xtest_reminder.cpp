// The staged Reminder under a real X server, on a fixed day (libfaketime):
// one birthday is due; the user ticks the box and presses OK. Afterwards the
// list differs from before in that entry's remindArmed alone.
#include "core/birthdaylist.h"
#include "core/settings.h"
#include "entrybuilder.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void clickInWindow(const QString &window, QPoint p)
{
    run("xdotool", {"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())});
    QThread::msleep(150);
    run("xdotool", {"click", "1"});
    QThread::msleep(150);
}

// The outer frame of a window as the window manager draws it: its client
// area grown by the frame extents.
QRect frameOf(const QString &window)
{
    QRect client;
    for (const QString &line : run("xwininfo", {"-id", window}).split(u'\n')) {
        const QString t = line.trimmed();
        const QString value = t.section(u':', 1).trimmed();
        if (t.startsWith("Absolute upper-left X:"))
            client.moveLeft(value.toInt());
        else if (t.startsWith("Absolute upper-left Y:"))
            client.moveTop(value.toInt());
        else if (t.startsWith("Width:"))
            client.setWidth(value.toInt());
        else if (t.startsWith("Height:"))
            client.setHeight(value.toInt());
    }
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList extents =
        run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (extents.size() != 4)
        return {};
    return client.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                           extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
}

QString settingsPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Corvane/Gladwick/v.1.3/config.txt";
}
QString listPath()
{
    return QDir::homePath() + "/Documents/Corvane/Gladwick/v.1.3/list.txt";
}
QString appConfigPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Corvane/Gladwick/v.1.3/gladwick.conf";
}

gw::Settings profileSettings()
{
    const QString stageData = testsupport::stageDir() + "/data";
    gw::Settings settings;
    settings.slots = {"0",       "0",    "1",     "100",     "50", "900",   "660",
                      "2004735", "NONE", "99999", "English", "1",  "99999", stageData.toStdString(),
                      ""};
    return settings;
}

// The settings above and the list; the list's bytes.
QByteArray writeProfile(const gw::BirthdayList &list)
{
    testsupport::writeBytes(settingsPath(),
                            QByteArray::fromStdString(gw::formatSettingsReminder(profileSettings())));
    const QByteArray bytes = QByteArray::fromStdString(gw::formatList(list));
    testsupport::writeBytes(listPath(), bytes);
    QFile::remove(appConfigPath());
    return bytes;
}

// The staged Reminder on 15 June 2024 with the test's display, or with
// `display` in DISPLAY ("" for none).
void startReminder(QProcess &program, const QStringList &arguments,
                   const std::optional<QString> &display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!testsupport::addFakeTime(env, "@2024-06-15 10:00:00"))
        qFatal("libfaketime is missing (package faketime)");
    if (display) {
        env.remove("WAYLAND_DISPLAY");
        if (display->isEmpty())
            env.remove("DISPLAY");
        else
            env.insert("DISPLAY", *display);
    }
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QDir::homePath());
    program.start(testsupport::stageDir() + "/data/Reminder", arguments);
}

struct EndIt {
    QProcess &p;
    ~EndIt()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

int visibleWindows(const QString &title)
{
    const QString ids = run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    return ids.isEmpty() ? 0 : int(ids.split(u'\n').size());
}

} // namespace

class XTestReminder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tickAndOk();
    void twoStartedTogetherShowOneWindow();
    void runWithoutADisplay_data();
    void runWithoutADisplay();
};

void XTestReminder::tickAndOk()
{
    const QString stageData = testsupport::stageDir() + "/data";
    const QString reminder = stageData + "/Reminder";
    QVERIFY2(QFile::exists(reminder), qPrintable(reminder));

    const QString settingsPath =
        qEnvironmentVariable("XDG_CONFIG_HOME") + "/Corvane/Gladwick/v.1.3/config.txt";
    const QString listPath = QDir::homePath() + "/Documents/Corvane/Gladwick/v.1.3/list.txt";

    gw::Settings settings;
    settings.slots = {"0",       "0",    "1",     "100",     "50", "900",   "660",
                      "2004735", "NONE", "99999", "English", "1",  "99999", stageData.toStdString(),
                      ""};
    QVERIFY(testsupport::writeBytes(settingsPath,
                                    QByteArray::fromStdString(gw::formatSettingsReminder(settings))));

    // Today is 15 June 2024: only Zoë is due. Ben is due too but has his
    // reminders off; the others are outside the lead time and already armed.
    gw::BirthdayList list;
    list.entries = {testsupport::entry("Ben", "15", "6", "1988", "kites", "0"),
                    testsupport::entry("Ann", "2", "3", "1988", "kites"),
                    testsupport::entry("Zo\xc3\xab", "15", "6", "1988", "kites"),
                    testsupport::entry("Carl", "16", "6", "1988", "kites")};
    const QByteArray before = QByteArray::fromStdString(gw::formatList(list));
    QVERIFY(testsupport::writeBytes(listPath, before));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QVERIFY2(testsupport::addFakeTime(env, "@2024-06-15 10:00:00"),
             "libfaketime is missing (package faketime)");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setWorkingDirectory(QDir::homePath());
    program.start(reminder, {});
    QVERIFY(program.waitForStarted());
    EndIt endIt{program};

    // Reminder waits five seconds before it reads anything.
    const QString window = testsupport::waitForWindow("^Gladwick Reminder$", 60000);
    QVERIFY2(!window.isEmpty(), "no reminder window");
    QThread::msleep(500);
    // Stored at 99999/99999: the whole frame, title bar included, is centred.
    const QRect frame = frameOf(window);
    QVERIFY2(frame.isValid() && frame.height() > 264, "no frame around the reminder window");
    const QStringList area = run("xprop", {"-root", "_NET_WORKAREA"}).section(u'=', 1).split(u',');
    QVERIFY(area.size() >= 4);
    const QRect workArea(area[0].trimmed().toInt(), area[1].trimmed().toInt(), area[2].trimmed().toInt(),
                         area[3].trimmed().toInt());
    QVERIFY2(qAbs(frame.center().x() - workArea.center().x()) <= 1 &&
                 qAbs(frame.center().y() - workArea.center().y()) <= 1,
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 in work area %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(workArea.width())
                            .arg(workArea.height())));
    // A picture of the screen to look at; the test does not depend on it.
    QDir().mkpath(QDir::homePath() + "/renders");
    run("/usr/bin/import", {"-window", "root", QDir::homePath() + "/renders/reminder-on-x11.png"});
    clickInWindow(window, QPoint(27, 249));  // the check box
    clickInWindow(window, QPoint(368, 248)); // OK

    QVERIFY2(program.waitForFinished(30000), "Reminder did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    list.entries[2].remindArmed = "0";
    QCOMPARE(testsupport::readBytes(listPath), QByteArray::fromStdString(gw::formatList(list)));

    // The settings hold the window's position now, and nothing else changed.
    const gw::Settings after = *gw::parseSettings(testsupport::readBytes(settingsPath).toStdString());
    for (std::size_t slot = 0; slot < after.slots.size(); ++slot) {
        if (slot == gw::Settings::ReminderWindowX || slot == gw::Settings::ReminderWindowY)
            continue;
        QCOMPARE(after.slots[slot], settings.slots[slot]);
    }
    QVERIFY(after[gw::Settings::ReminderWindowX] != "99999");
    QVERIFY(after[gw::Settings::ReminderWindowY] != "99999");
}

void XTestReminder::twoStartedTogetherShowOneWindow()
{
    // Logon entry and timer at once: one window for Zoë's birthday.
    gw::BirthdayEntry zoe = testsupport::entry("Zo\xc3\xab", "15", "6", "1988", "kites");
    zoe.contactField1 = "0117 496 0000";
    gw::BirthdayList list;
    list.entries = {zoe};
    writeProfile(list);
    QProcess first;
    QProcess second;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    startReminder(first, {"--now"});
    startReminder(second, {"--now"});
    EndIt endFirst{first};
    EndIt endSecond{second};
    QVERIFY(first.waitForStarted() && second.waitForStarted());

    const QString window = testsupport::waitForWindow("^Gladwick Reminder$", 60000);
    QVERIFY2(!window.isEmpty(), "no reminder window");
    // One of the two ended at once, with nothing written.
    QElapsedTimer clock;
    clock.start();
    while (first.state() != QProcess::NotRunning && second.state() != QProcess::NotRunning &&
           clock.elapsed() < 20000)
        QTest::qWait(100);
    QProcess &ended = first.state() == QProcess::NotRunning ? first : second;
    QProcess &showing = &ended == &first ? second : first;
    QCOMPARE(ended.state(), QProcess::NotRunning);
    QCOMPARE(ended.exitCode(), 0);
    QCOMPARE(showing.state(), QProcess::Running);
    QThread::msleep(1000);
    QCOMPARE(visibleWindows("Gladwick Reminder"), 1);

    // The contact window goes with its reminder.
    clickInWindow(window, QPoint(379, 215));
    QVERIFY2(!testsupport::waitForWindow("^CONTACT$", 10000).isEmpty(), "no contact window");
    testsupport::saveScreen("reminder-with-contact");
    clickInWindow(window, QPoint(368, 248)); // OK
    QVERIFY2(showing.waitForFinished(30000), "Reminder did not end");
    QCOMPARE(showing.exitCode(), 0);
    QCOMPARE(visibleWindows("CONTACT"), 0);

    // The lock went with the run: the next Reminder runs.
    QProcess third;
    startReminder(third, {"--now"});
    EndIt endThird{third};
    QVERIFY(!testsupport::waitForWindow("^Gladwick Reminder$", 60000).isEmpty());
}

void XTestReminder::runWithoutADisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("due");
    QTest::addColumn<bool>("written");
    // A display that cannot be opened matters only when a window must show.
    QTest::newRow("a display that does not open, nothing due") << ":4242" << false << true;
    QTest::newRow("a display that does not open, one due") << ":4242" << true << false;
    QTest::newRow("no display named, nothing due") << "" << false << false;
}

void XTestReminder::runWithoutADisplay()
{
    QFETCH(QString, display);
    QFETCH(bool, due);
    QFETCH(bool, written);
    // Ann's birthday passed last week and was dismissed: a run arms it again.
    gw::BirthdayList list;
    list.entries = {testsupport::entry("Ann", "8", "6", "1988", "kites")};
    list.entries[0].remindArmed = "0";
    if (due)
        list.entries.push_back(testsupport::entry("Zo\xc3\xab", "15", "6", "1988", "kites"));
    const QByteArray before = writeProfile(list);

    QProcess program;
    startReminder(program, {"--now"}, display);
    EndIt endIt{program};
    QVERIFY2(program.waitForFinished(30000), "Reminder did not end");
    QCOMPARE(program.exitCode(), 0);
    if (!written) {
        QCOMPARE(testsupport::readBytes(listPath()), before);
        QVERIFY(!QFile::exists(appConfigPath()));
        QVERIFY(QString::fromUtf8(program.readAllStandardError()).contains("needs a graphical desktop"));
        return;
    }
    list.entries[0].remindArmed = "1";
    QCOMPARE(testsupport::readBytes(listPath()), QByteArray::fromStdString(gw::formatList(list)));
    QCOMPARE(testsupport::readBytes(appConfigPath()), QByteArray("[reminder]\nlastRun=2024-06-15\n"));
}

QTEST_GUILESS_MAIN(XTestReminder)
#include "xtest_reminder.moc"
