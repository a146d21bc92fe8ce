// The staged Gladwick and Reminder as native Wayland clients of a headless
// weston: a Wayland client cannot know where its window stands, so the
// positions stored in the settings stay as they were when the program ends.
#include "core/birthdaylist.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

const QString socketName = QStringLiteral("gladwick-test-wayland");

// A headless compositor on a socket of the test's own runtime folder.
struct Weston {
    QProcess process;
    bool start()
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(QDir::tempPath() + "/weston.log");
        process.start("weston", {"--backend=headless-backend.so", "--socket=" + socketName, "--idle-time=0",
                                 "--no-config"});
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + socketName;
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(socket) && clock.elapsed() < 20000 &&
               process.state() != QProcess::NotRunning)
            QThread::msleep(50);
        return QFileInfo::exists(socket);
    }
    ~Weston()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

QString settingsPath()
{
    return QDir::homePath() + "/.config/Corvane/Gladwick/v.1.3/config.txt";
}

} // namespace

class TestWaylandPositions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedPositionsStay_data();
    void storedPositionsStay();
};

void TestWaylandPositions::storedPositionsStay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("xSlot");
    QTest::addColumn<int>("ySlot");
    QTest::addColumn<int>("shownAfterMs"); // Reminder waits five seconds at logon
    QTest::newRow("Gladwick") << "Gladwick" << int(gw::Settings::MainWindowX)
                              << int(gw::Settings::MainWindowY) << 3000;
    QTest::newRow("Reminder") << "data/Reminder" << int(gw::Settings::ReminderWindowX)
                              << int(gw::Settings::ReminderWindowY) << 9000;
}

void TestWaylandPositions::storedPositionsStay()
{
    QFETCH(QString, program);
    QFETCH(int, xSlot);
    QFETCH(int, ySlot);
    QFETCH(int, shownAfterMs);

    const QString home = QDir::homePath();
    QVERIFY(testsupport::writeDueTodayProfile(home)); // Reminder shows its window
    auto settings = gw::parseSettings(testsupport::readBytes(settingsPath()).toStdString());
    QVERIFY(settings);
    (*settings)[static_cast<gw::Settings::Slot>(xSlot)] = "123";
    (*settings)[static_cast<gw::Settings::Slot>(ySlot)] = "234";
    QVERIFY(testsupport::writeBytes(settingsPath(),
                                    QByteArray::fromStdString(gw::formatSettingsReminder(*settings))));

    Weston weston;
    QVERIFY2(weston.start(), "weston did not start");
    QProcess running;
    QProcessEnvironment env = testsupport::homeEnvironment(home);
    env.remove("DISPLAY");
    env.insert("WAYLAND_DISPLAY", socketName);
    env.insert("QT_QPA_PLATFORM", "wayland");
    running.setProcessEnvironment(env);
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.setWorkingDirectory(QDir::tempPath());
    running.start(testsupport::stageDir() + "/" + program, {});
    QVERIFY(running.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(shownAfterMs));
    QCOMPARE(running.state(), QProcess::Running);
    // The end of a session saves as the close box does.
    ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
    QVERIFY(running.waitForFinished(20000));

    const auto after = gw::parseSettings(testsupport::readBytes(settingsPath()).toStdString());
    QVERIFY(after);
    QCOMPARE(QString::fromStdString((*after)[static_cast<gw::Settings::Slot>(xSlot)]), QStringLiteral("123"));
    QCOMPARE(QString::fromStdString((*after)[static_cast<gw::Settings::Slot>(ySlot)]), QStringLiteral("234"));
}

QTEST_GUILESS_MAIN(TestWaylandPositions)
#include "test_waylandpositions.moc"
