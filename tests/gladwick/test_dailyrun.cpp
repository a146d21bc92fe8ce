// The daily run beside the logon entry: written and enabled at the first
// start, accepted by systemd-analyze for any installation path, a running
// user manager asked to start it, a moved installation's units rewritten
// with the user's choices kept, and a failure told as the logon entry's.
#include "appfixture.h"
#include "desktop/autostart.h"
#include "desktop/dailyrun.h"
#include "desktop/textconv.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace appfixture;
using testsupport::FakeDesktopServices;

namespace {

QString unitsFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/systemd/user";
}
QString service()
{
    return unitsFolder() + "/gladwick-reminder.service";
}
QString timer()
{
    return unitsFolder() + "/gladwick-reminder.timer";
}
QString wantsLink()
{
    return unitsFolder() + "/timers.target.wants/gladwick-reminder.timer";
}

// systemd's own check of the unit files, offline: no user manager is asked.
// Its complaints, or nothing.
QString verifyUnits()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("systemd-analyze", {"verify", "--user", service(), timer()});
    if (!p.waitForFinished(60000))
        return "systemd-analyze did not end";
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(out);
    return {};
}

// A Reminder that starts: the staged one, at path.
bool placeReminder(const QString &path)
{
    QFile::remove(path);
    return QDir().mkpath(QFileInfo(path).path()) &&
           QFile::link(testsupport::stageDir() + "/data/Reminder", path);
}

// A socket where a user manager listens, for as long as it lives.
struct FakeUserManager {
    int fd = -1;
    QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/systemd/private";
    FakeUserManager()
    {
        QDir().mkpath(QFileInfo(path).path());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    ~FakeUserManager()
    {
        ::close(fd);
        QFile::remove(path);
    }
};

QStringList systemctlCalls(const FakeDesktopServices &desktop)
{
    QStringList calls;
    for (const FakeDesktopServices::Started &s : desktop.startedPrograms) {
        if (s.program == "systemctl")
            calls << s.arguments.join(u' ');
    }
    return calls;
}

} // namespace

class TestDailyRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartWritesAndEnables();
    void anyInstallPathVerifies_data();
    void anyInstallPathVerifies();
    void runningUserManagerIsAsked();
    void laterStartFollowsAMovedInstallation();
    void unitsThatCannotBeWritten();
};

void TestDailyRun::firstStartWritesAndEnables()
{
    Profile profile;
    ProgramFolder program;
    const QString reminder = program.qpath() + "data/Reminder";
    QVERIFY(placeReminder(reminder));
    FakeDesktopServices desktop;
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());

    const QByteArray serviceText = testsupport::readBytes(service());
    QVERIFY(serviceText.contains("\nType=oneshot\n"));
    QVERIFY(serviceText.contains(QByteArray("\nExecStart=\"" + reminder.toUtf8() + "\" --now\n")));
    QVERIFY(serviceText.contains(QByteArray("\nConditionFileIsExecutable=" + reminder.toUtf8() + "\n")));
    const QByteArray timerText = testsupport::readBytes(timer());
    QVERIFY(timerText.contains("\nPersistent=true\n"));
    QVERIFY(timerText.contains("\nOnCalendar=*-*-* 00:01:00\n"));
    QVERIFY(timerText.contains("\nWantedBy=timers.target\n"));
    // Enabled as systemctl enables it: an absolute link to the unit file.
    QCOMPARE(QFileInfo(wantsLink()).symLinkTarget(), timer());
    QCOMPARE(verifyUnits(), QString());
    // No user manager in this session: nobody was asked.
    QVERIFY(systemctlCalls(desktop).isEmpty());
    QCOMPARE(settingsLines(profile.config())[2], QByteArray("1\r"));
    app.closePath();
}

void TestDailyRun::anyInstallPathVerifies_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("startable"); // systemd starts no program whose path has quotes or backslashes
    QTest::newRow("blank") << "My Programs" << true;
    QTest::newRow("percent, a specifier") << "100%h" << true;
    QTest::newRow("dollar, no variable in a path") << "$HOME and ${USER}" << true;
    QTest::newRow("semicolon") << "a ; b" << true;
    QTest::newRow("umlaut") << "Gl\u00fcckwunsch" << true;
    QTest::newRow("double quote") << "say \"hi\"" << false;
    QTest::newRow("single quote") << "it's" << false;
    QTest::newRow("backslash") << "back\\slash" << false;
    QTest::newRow("blank at a folder's end") << "folder " << true;
}

void TestDailyRun::anyInstallPathVerifies()
{
    QFETCH(QString, folder);
    QFETCH(bool, startable);
    Profile profile;
    const QString reminder = profile.dir.path() + "/" + folder + "/data/Reminder";
    QVERIFY(placeReminder(reminder));
    FakeDesktopServices desktop;
    QVERIFY(gw::registerDailyRun(reminder, desktop));
    if (!startable) {
        // Only the logon entry then: no unit that would fail every day.
        QVERIFY(!QFileInfo::exists(unitsFolder()));
        return;
    }
    // systemd finds the Reminder at exactly this path, and nowhere else.
    QCOMPARE(verifyUnits(), QString());
    QFile::remove(reminder);
    QVERIFY(verifyUnits().contains("not executable"));
}

void TestDailyRun::runningUserManagerIsAsked()
{
    Profile profile;
    FakeDesktopServices desktop;
    {
        FakeUserManager manager;
        QVERIFY(gw::userManagerRunning());
        QVERIFY(gw::registerDailyRun("/opt/gladwick/data/Reminder", desktop));
        QCOMPARE(systemctlCalls(desktop), QStringList{"--user enable --now gladwick-reminder.timer"});
        // Unchanged units: nothing to reload.
        gw::refreshDailyRun("/opt/gladwick/data/Reminder", desktop);
        QCOMPARE(systemctlCalls(desktop).size(), 1);
        gw::refreshDailyRun("/usr/lib/gladwick/data/Reminder", desktop);
        QCOMPARE(systemctlCalls(desktop).last(), "--user daemon-reload");
    }
    QVERIFY(!gw::userManagerRunning());
    gw::refreshDailyRun("/opt/gladwick/data/Reminder", desktop);
    QCOMPARE(systemctlCalls(desktop).size(), 2);
}

void TestDailyRun::laterStartFollowsAMovedInstallation()
{
    Profile profile;
    ProgramFolder program;
    prepareProfile(profile, program, {});
    const QString reminder = program.qpath() + "data/Reminder";
    FakeDesktopServices desktop;

    // Another installation's entry, turned off by the desktop, and its units
    // with the timer disabled (systemctl --user disable).
    QVERIFY(gw::registerAutostartEntry("/opt/old/data/Reminder"));
    const QByteArray oldEntry = testsupport::readBytes(profile.autostart());
    QVERIFY(testsupport::writeBytes(profile.autostart(), oldEntry + "Hidden=true\n"));
    QVERIFY(gw::registerDailyRun("/opt/old/data/Reminder", desktop));
    QVERIFY(QFile::remove(wantsLink()));
    {
        gw::GladwickApp app(optionsFor(program, desktop));
        QVERIFY(app.startUp());
        app.closePath();
    }
    QCOMPARE(testsupport::readBytes(profile.autostart()),
             gw::autostartEntryText(reminder).toUtf8() + "Hidden=true\n");
    QCOMPARE(testsupport::readBytes(service()), gw::dailyRunServiceText(reminder).toUtf8());
    QVERIFY(!QFileInfo(wantsLink()).isSymLink());

    // Removed units and entry stay removed.
    QVERIFY(QDir(unitsFolder()).removeRecursively());
    QVERIFY(QFile::remove(profile.autostart()));
    {
        gw::GladwickApp app(optionsFor(program, desktop));
        QVERIFY(app.startUp());
        app.closePath();
    }
    QVERIFY(!QFileInfo::exists(unitsFolder()));
    QVERIFY(!QFileInfo::exists(profile.autostart()));
    QVERIFY(desktop.messages.isEmpty());
}

void TestDailyRun::unitsThatCannotBeWritten()
{
    Profile profile;
    ProgramFolder program;
    // A file where the units' folder would be.
    QVERIFY(testsupport::writeBytes(qEnvironmentVariable("XDG_CONFIG_HOME") + "/systemd", "x"));
    FakeDesktopServices desktop;
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].text, gw::toQt(app.language().text(gw::Text::AutostartFailed)));
    // Tried again at the next start.
    QCOMPARE(settingsLines(profile.config())[2], QByteArray("0\r"));
    app.closePath();
}

QTEST_MAIN(TestDailyRun)
#include "test_dailyrun.moc"
