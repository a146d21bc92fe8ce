// The real staged Gladwick on a real X server, worked as a user would: the
// first-start question answered, the window closed with the window manager,
// and the files it leaves behind.
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a tool and returns its output; empty when it fails or times out.
QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

QByteArray languageText(int slot)
{
    const QList<QByteArray> lines =
        testsupport::readBytes(testsupport::stageDir() + "/data/language/English.txt").split('\n');
    return slot < lines.size() ? lines[slot].trimmed() : QByteArray();
}

} // namespace

class XTestGladwick : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartAndClose();
};

void XTestGladwick::firstStartAndClose()
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.remove("QT_QPA_PLATFORM");

    QProcess gladwick;
    gladwick.setProcessEnvironment(env);
    gladwick.setWorkingDirectory(QDir::tempPath());  // it finds its own folder
    gladwick.start(testsupport::stageDir() + "/Gladwick", {});
    QVERIFY(gladwick.waitForStarted());

    // The first-start question: No, as a user who does not want the check.
    const QByteArray question = run("xdotool", {"search", "--sync", "--onlyvisible", "--name",
                                                QString::fromUtf8(languageText(8))});
    QVERIFY2(!question.isEmpty(), "the first-start question did not appear");
    const QString box = QString::fromLatin1(question.split('\n').first());
    run("xdotool", {"windowactivate", "--sync", box});
    run("xdotool", {"key", "--window", box, "Escape"});

    const QByteArray window =
        run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^GLADWICK v\\.1\\.3$"});
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QTest::qWait(300);
    // The close box, through the window manager.
    QVERIFY(run("wmctrl", {"-c", "GLADWICK v.1.3"}) != QByteArray("x"));

    QVERIFY2(gladwick.waitForFinished(20000), "Gladwick did not end after its window was closed");
    QCOMPARE(gladwick.exitStatus(), QProcess::NormalExit);
    QCOMPARE(gladwick.exitCode(), 0);

    const QString profile = home.path();
    QCOMPARE(testsupport::readBytes(profile + "/Documents/Corvane/Gladwick/v.1.3/list.txt"), QByteArray("0\r\n"));
    const QList<QByteArray> settings =
        testsupport::readBytes(profile + "/.config/Corvane/Gladwick/v.1.3/config.txt").split('\n');
    QCOMPARE(settings.size(), 14);
    QCOMPARE(settings[2], QByteArray("1\r"));   // Reminder registered
    QCOMPARE(settings[11], QByteArray("2\r"));  // the question answered No
    const QByteArray stage = QDir(testsupport::stageDir()).canonicalPath().toUtf8();
    QCOMPARE(settings[13], stage + "/data");
    const QByteArray entry = testsupport::readBytes(profile + "/.config/autostart/gladwick-reminder.desktop");
    QVERIFY(entry.contains(QByteArray("Exec=\"" + stage + "/data/Reminder\"")));
}

QTEST_GUILESS_MAIN(XTestGladwick)
#include "xtest_gladwick.moc"
