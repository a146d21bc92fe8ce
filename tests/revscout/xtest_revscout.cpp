// The staged checker under a real X server, in automatic mode against a local server.

#include "httptestserver.h"

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Output of a tool such as xdotool; empty when it fails.
QByteArray tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().trimmed();
}

QByteArray windowId(const QString &title)
{
    return tool("xdotool", {"search", "--onlyvisible", "--name", title});
}
QByteArray checkerWindowId()
{
    return windowId("^Corv Revscout");
}

QByteArray waitForWindow(const QString &title, QProcess &process)
{
    process.waitForStarted();
    return testsupport::waitForWindow(title, 20000, &process).toLatin1();
}

bool isAbove(const QByteArray &id)
{
    return tool("xprop", {"-id", QString::fromLatin1(id), "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
}

// A left click at a point of the window's client area.
void click(const QByteArray &id, int x, int y)
{
    tool("xdotool", {"mousemove", "--window", QString::fromLatin1(id), QString::number(x), QString::number(y),
                     "click", "1"});
}

// A copy of the staged checker folder whose localversion.txt points at the server.
bool prepareChecker(const QTemporaryDir &dir, const HttpTestServer &server)
{
    const QString from = testsupport::stageDir() + "/data/revscout";
    if (!QFile::copy(from + "/Corv Revscout", dir.filePath("Corv Revscout")) ||
        !QDir(dir.path()).mkdir("language"))
        return false;
    for (const QString &name : QDir(from + "/language").entryList(QDir::Files))
        if (!QFile::copy(from + "/language/" + name, dir.filePath("language/" + name)))
            return false;
    return testsupport::writeBytes(dir.filePath("localversion.txt"),
                                   "Gladwick\r\n130\r\n" + server.address("/gladwick/version.txt"));
}

} // namespace

class XTestRevscout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ended by a signal in the middle of a fetch, the checker takes its temporary file with it.
    void signalDuringFetchLeavesNoFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalDuringFetchLeavesNoFile()
    {
        QFETCH(int, signal);
        HttpTestServer server;
        server.setReply("/gladwick/version.txt",
                        HttpTestServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n103", true});
        QTemporaryDir dir;
        QVERIFY(prepareChecker(dir, server));
        QTemporaryDir tmp;
        QProcess checker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        checker.setProcessEnvironment(env);
        checker.start(dir.filePath("Corv Revscout"), {"1", "English"});
        QVERIFY(checker.waitForStarted());
        const auto files = [&] { return QDir(tmp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); };
        QTRY_COMPARE_WITH_TIMEOUT(files().size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
        ::kill(pid_t(checker.processId()), signal);
        QVERIFY(checker.waitForFinished(5000));
        QCOMPARE(checker.exitStatus(), QProcess::CrashExit); // ended by the signal, as it asked
        QCOMPARE(files(), QStringList());
    }

    // The window answers its close box while a server keeps the check waiting.
    void closedDuringCheck()
    {
        HttpTestServer server;
        server.setReply("/gladwick/version.txt",
                        HttpTestServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n103", true});
        QTemporaryDir dir;
        QVERIFY(prepareChecker(dir, server));
        QTemporaryDir tmp;
        QProcess checker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        checker.setProcessEnvironment(env);
        checker.start(dir.filePath("Corv Revscout"), {"0", "English"});
        const QByteArray id = waitForWindow("^Corv Revscout", checker);
        QVERIFY(!id.isEmpty());
        for (int attempt = 0; attempt < 10 && server.requests().isEmpty(); ++attempt) {
            click(id, 275, 250); // the action button
            QTest::qWait(500);
        }
        QCOMPARE(server.requests().size(), 1);
        QElapsedTimer clock;
        clock.start();
        tool("wmctrl", {"-i", "-c", QString::fromLatin1(id)});
        QVERIFY(checker.waitForFinished(5000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(checker.exitCode(), 0);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void noNewerVersionEndsWithoutWindow()
    {
        HttpTestServer server;
        server.setReply("/gladwick/version.txt", HttpTestServer::ok("130\r\nhttp://dl/\r\nNONE"));
        QTemporaryDir dir;
        QVERIFY(prepareChecker(dir, server));

        QProcess checker;
        // Started from another folder: the checker finds its files beside itself.
        checker.setWorkingDirectory(QDir::tempPath());
        checker.start(dir.filePath("Corv Revscout"), {"1", "English"});
        QVERIFY(checker.waitForStarted());
        bool windowSeen = false;
        while (!checker.waitForFinished(100))
            windowSeen = windowSeen || !checkerWindowId().isEmpty();
        QCOMPARE(checker.exitStatus(), QProcess::NormalExit);
        QCOMPARE(checker.exitCode(), 0);
        QVERIFY(!windowSeen);
        QCOMPARE(server.requests().size(), 1);
    }

    void newerVersionShowsTheChangeList()
    {
        HttpTestServer server;
        server.setReply("/gladwick/version.txt",
                        HttpTestServer::ok("131\r\nhttp://www.corvane.example/download\r\n" +
                                           server.address("/gladwick/changes.txt")));
        server.setReply(
            "/gladwick/changes.txt",
            HttpTestServer::ok("Version 1.31\r\n- Reminders for the whole week\r\n- Faster start"));
        QTemporaryDir dir;
        QVERIFY(prepareChecker(dir, server));

        QProcess checker;
        checker.start(dir.filePath("Corv Revscout"), {"1", "English"});
        QVERIFY(checker.waitForStarted());
        const QByteArray id = waitForWindow("^Corv Revscout", checker);
        QVERIFY2(!id.isEmpty(), checker.readAllStandardError().constData());
        QCOMPARE(tool("xdotool", {"getwindowname", id}), QByteArray("Corv Revscout v.1.02"));
        // 486 high: the window holds the change list.
        QTRY_VERIFY_WITH_TIMEOUT(tool("xdotool", {"getwindowgeometry", id}).contains("Geometry: 350x486"),
                                 5000);
        QCOMPARE(server.requests().size(), 2);
        QTest::qWait(300);
        const QString shot = QCoreApplication::applicationDirPath() + "/renders/xtest-changes.png";
        QDir().mkpath(QFileInfo(shot).absolutePath());
        tool("import", {"-window", QString::fromLatin1(id), shot});

        tool("wmctrl", {"-i", "-c", QString::fromLatin1(id)});
        QVERIFY(checker.waitForFinished(10000));
        QCOMPARE(checker.exitCode(), 0);
    }

    // Interactive: the About window takes the topmost property while it is
    // open, and the action button runs the check.
    void interactiveWindow()
    {
        HttpTestServer server;
        server.setReply("/gladwick/version.txt", HttpTestServer::ok("130\r\nhttp://dl/\r\nNONE"));
        QTemporaryDir dir;
        QVERIFY(prepareChecker(dir, server));

        QProcess checker;
        checker.start(dir.filePath("Corv Revscout"), {"0", "English"});
        const QByteArray id = waitForWindow("^Corv Revscout", checker);
        QVERIFY2(!id.isEmpty(), checker.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(tool("xdotool", {"getwindowgeometry", id}).contains("Geometry: 350x265"),
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(isAbove(id), 5000);

        // The window manager may still be placing the window: click until the About window opens.
        QByteArray about;
        for (int attempt = 0; attempt < 10 && about.isEmpty(); ++attempt) {
            click(id, 100, 30); // the banner
            QTest::qWait(300);
            about = windowId("^INFORMATION$");
        }
        QVERIFY(!about.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!isAbove(id), 5000);
        QVERIFY(isAbove(about));
        click(about, 230, 230); // CLOSE
        QTRY_VERIFY_WITH_TIMEOUT(windowId("^INFORMATION$").isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(isAbove(id), 5000);

        QVERIFY(server.requests().isEmpty());
        click(id, 275, 250); // the action button, bottom right after the first layout
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);

        tool("wmctrl", {"-i", "-c", QString::fromLatin1(id)});
        QVERIFY(checker.waitForFinished(10000));
        QCOMPARE(checker.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(XTestRevscout)
#include "xtest_revscout.moc"
