// The staged checker under a real X server, in automatic mode against a local server.

#include "httptestserver.h"

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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

QByteArray checkerWindowId() { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Corv Revscout"}); }

// A copy of the staged checker folder whose localversion.txt points at the server.
bool prepareChecker(const QTemporaryDir &dir, const TestHttpServer &server)
{
    const QString from = testsupport::stageDir() + "/data/revscout";
    if (!QFile::copy(from + "/Corv Revscout", dir.filePath("Corv Revscout")) || !QDir(dir.path()).mkdir("language"))
        return false;
    for (const QString &name : QDir(from + "/language").entryList(QDir::Files))
        if (!QFile::copy(from + "/language/" + name, dir.filePath("language/" + name)))
            return false;
    return testsupport::writeBytes(dir.filePath("localversion.txt"),
                                   "Gladwick\r\n130\r\n" + server.address("/gladwick/version.txt"));
}

} // namespace

class RevscoutProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noNewerVersionEndsWithoutWindow()
    {
        TestHttpServer server;
        server.setReply("/gladwick/version.txt", TestHttpServer::ok("130\r\nhttp://dl/\r\nNONE"));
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
        TestHttpServer server;
        server.setReply("/gladwick/version.txt",
                        TestHttpServer::ok("131\r\nhttp://www.corvane.example/download\r\n" +
                                           server.address("/gladwick/changes.txt")));
        server.setReply("/gladwick/changes.txt",
                        TestHttpServer::ok("Version 1.31\r\n- Reminders for the whole week\r\n- Faster start"));
        QTemporaryDir dir;
        QVERIFY(prepareChecker(dir, server));

        QProcess checker;
        checker.start(dir.filePath("Corv Revscout"), {"1", "English"});
        QVERIFY(checker.waitForStarted());
        QByteArray id;
        QElapsedTimer clock;
        clock.start();
        while (id.isEmpty() && clock.elapsed() < 20000 && checker.state() == QProcess::Running) {
            QThread::msleep(100);
            id = checkerWindowId();
        }
        QVERIFY2(!id.isEmpty(), checker.readAllStandardError().constData());
        QCOMPARE(tool("xdotool", {"getwindowname", id}), QByteArray("Corv Revscout v.1.02"));
        // 486 high: the window holds the change list.
        QTRY_VERIFY_WITH_TIMEOUT(tool("xdotool", {"getwindowgeometry", id}).contains("Geometry: 350x486"), 5000);
        QCOMPARE(server.requests().size(), 2);
        QTest::qWait(300);
        const QString shot = QCoreApplication::applicationDirPath() + "/renders/xtest-changes.png";
        QDir().mkpath(QFileInfo(shot).absolutePath());
        tool("import", {"-window", QString::fromLatin1(id), shot});

        tool("wmctrl", {"-i", "-c", QString::fromLatin1(id)});
        QVERIFY(checker.waitForFinished(10000));
        QCOMPARE(checker.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(RevscoutProgramTest)
#include "xtest_revscout.moc"
