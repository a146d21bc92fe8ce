// The real staged Gladwick on a real X server, worked as a user would: the
// first-start question answered, the window closed with the window manager,
// and the files it leaves behind.
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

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
    gladwick.setProcessChannelMode(QProcess::ForwardedChannels);
    gladwick.setWorkingDirectory(QDir::tempPath()); // it finds its own folder
    gladwick.start(testsupport::stageDir() + "/Gladwick", {});
    QVERIFY(gladwick.waitForStarted());

    // The first-start question: No, as a user who does not want the check.
    const QString box = testsupport::waitForWindow("^" + QString::fromUtf8(languageText(8)) + "$");
    QVERIFY2(!box.isEmpty(), "the first-start question did not appear");
    testsupport::runTool("xdotool", {"windowactivate", "--sync", box});
    testsupport::runTool("xdotool", {"key", "--window", box, "n"}); // the No button's key

    QVERIFY2(!testsupport::waitForWindow("^GLADWICK v\\.1\\.3$").isEmpty(), "the main window did not appear");
    QTest::qWait(300);
    // The close box, through the window manager.
    testsupport::runTool("wmctrl", {"-c", "GLADWICK v.1.3"});

    QVERIFY2(gladwick.waitForFinished(20000), "Gladwick did not end after its window was closed");
    QCOMPARE(gladwick.exitStatus(), QProcess::NormalExit);
    QCOMPARE(gladwick.exitCode(), 0);

    const QString profile = home.path();
    QCOMPARE(testsupport::readBytes(profile + "/Documents/Corvane/Gladwick/v.1.3/list.txt"),
             QByteArray("0\r\n"));
    const QList<QByteArray> settings =
        testsupport::readBytes(profile + "/.config/Corvane/Gladwick/v.1.3/config.txt").split('\n');
    QCOMPARE(settings.size(), 14);
    QCOMPARE(settings[2], QByteArray("1\r"));  // Reminder registered
    QCOMPARE(settings[11], QByteArray("2\r")); // the question answered No
    const QByteArray stage = QDir(testsupport::stageDir()).canonicalPath().toUtf8();
    QCOMPARE(settings[13], stage + "/data");
    const QByteArray entry = testsupport::readBytes(profile + "/.config/autostart/gladwick-reminder.desktop");
    QVERIFY(entry.contains(QByteArray("Exec=\"" + stage + "/data/Reminder\"")));
}

QTEST_GUILESS_MAIN(XTestGladwick)
#include "xtest_gladwick.moc"
