// Every test runs in a session of its own (tests/support/run-test.sh): the
// desktop the suite is started from never reaches it, and a process it
// leaves running fails it.
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString runTestScript()
{
    return testsupport::sourceDir() + "/tests/support/run-test.sh";
}

// The processes whose HOME is home or a folder below it.
QStringList processesOf(const QString &home)
{
    QStringList found;
    const QByteArray exact = "HOME=" + QFile::encodeName(home);
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile environ("/proc/" + pid + "/environ");
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &var : environ.readAll().split('\0')) {
            if (var == exact || var.startsWith(QByteArray(exact + "/"))) {
                found << pid;
                break;
            }
        }
    }
    return found;
}

// Alive, not just a zombie waiting for its parent.
bool running(int pid)
{
    QFile stat("/proc/" + QString::number(pid) + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.mid(end + 2, 1) != "Z";
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// run-test.sh from a desktop session: a display, a session bus, a keyring
// and a runtime folder of the user's, all made up.
Run runInSession(const QString &home, const QStringList &arguments, const QString &fake)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":77");
    env.insert("WAYLAND_DISPLAY", "wayland-77");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + fake + "/user-bus");
    env.insert("XDG_RUNTIME_DIR", fake + "/user-runtime");
    env.insert("GNOME_KEYRING_CONTROL", fake + "/user-keyring");
    process.setProcessEnvironment(env);
    process.start("bash", QStringList{runTestScript(), home} + arguments);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString variable(const QString &envOutput, const QString &name)
{
    for (const QString &line : envOutput.split('\n')) {
        if (line.startsWith(name + "="))
            return line.mid(name.size() + 1);
    }
    return QStringLiteral("<unset>");
}

} // namespace

class TestPrivateSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void desktopStaysOut_data();
    void desktopStaysOut();
    void leftProcessFailsTheTest();
};

void TestPrivateSession::desktopStaysOut_data()
{
    QTest::addColumn<bool>("xserver");

    QTest::newRow("no display") << false;
    QTest::newRow("its own display") << true;
}

// The test sees none of the desktop's session: its display (or none), its
// bus, which answers, and a keyring on that bus that asks for no password.
void TestPrivateSession::desktopStaysOut()
{
    QFETCH(bool, xserver);
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    QStringList arguments;
    if (xserver)
        arguments << "--xserver";
    arguments << "sh"
              << "-c"
              << "env; dbus-send --session --print-reply --dest=org.freedesktop.secrets "
                 "/org/freedesktop/secrets org.freedesktop.DBus.Properties.Get "
                 "string:org.freedesktop.Secret.Service string:Collections >/dev/null && echo KEYRING=up";
    const Run run = runInSession(home, arguments, dir.path());
    QCOMPARE(run.exitCode, 0);

    const QString display = variable(run.out, "DISPLAY");
    if (xserver) {
        QVERIFY(display.startsWith(':'));
        QVERIFY(display != ":77");
    } else {
        QCOMPARE(display, "<unset>");
    }
    QCOMPARE(variable(run.out, "WAYLAND_DISPLAY"), "<unset>");
    QCOMPARE(variable(run.out, "GNOME_KEYRING_CONTROL"), "<unset>");
    QCOMPARE(variable(run.out, "XDG_RUNTIME_DIR"), home + "/runtime");
    QVERIFY(variable(run.out, "DBUS_SESSION_BUS_ADDRESS").startsWith("unix:"));
    QVERIFY(!variable(run.out, "DBUS_SESSION_BUS_ADDRESS").contains(dir.path() + "/user-bus"));
    QCOMPARE(variable(run.out, "KEYRING"), "up");
    // The bus, the keyring and the display ended with the test.
    QCOMPARE(processesOf(home), QStringList());
}

// A process the test leaves behind, even one in a session of its own, fails
// the test and is ended.
void TestPrivateSession::leftProcessFailsTheTest()
{
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    const Run run = runInSession(home,
                                 {"sh", "-c",
                                  "sleep 600 </dev/null >/dev/null 2>&1 & echo $!; "
                                  "setsid sleep 601 </dev/null >/dev/null 2>&1 & sleep 0.3"},
                                 dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("the test left these processes running"), qPrintable(run.err));
    QVERIFY2(run.err.contains("sleep 601"), qPrintable(run.err));
    const int sleeper = run.out.trimmed().toInt();
    QVERIFY(sleeper > 0);
    QVERIFY(!running(sleeper));
    QCOMPARE(processesOf(home), QStringList());
}

QTEST_MAIN(TestPrivateSession)
#include "test_privatesession.moc"
