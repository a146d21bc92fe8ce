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
    void storedSizesMappedOnScreen_data();
    void storedSizesMappedOnScreen();
};

void XTestGladwick::firstStartAndClose()
{
    QTemporaryDir home;
    QProcess gladwick;
    testsupport::startGladwick(gladwick, home.path());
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

void XTestGladwick::storedSizesMappedOnScreen_data()
{
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<QByteArray>("height");
    QTest::newRow("32-bit maximum") << QByteArray("2147483647") << QByteArray("2147483647");
    QTest::newRow("width 0") << QByteArray("0") << QByteArray("700");
    QTest::newRow("width -") << QByteArray("-") << QByteArray("700");
    QTest::newRow("height NONE") << QByteArray("1000") << QByteArray("NONE");
}

// Sizes in the settings that no window can have: the window is still mapped,
// lies on the screen, closes normally, and the size it had is written back.
void XTestGladwick::storedSizesMappedOnScreen()
{
    QFETCH(QByteArray, width);
    QFETCH(QByteArray, height);
    QTemporaryDir home;
    const QByteArray stage = QDir(testsupport::stageDir()).canonicalPath().toUtf8();
    QList<QByteArray> settings =
        testsupport::readBytes(testsupport::stageDir() + "/data/config.txt").split('\n');
    QCOMPARE(settings.size(), 14);
    settings[2] = "1\r";  // Reminder registered
    settings[3] = "10\r"; // x, y
    settings[4] = "10\r";
    settings[5] = width + "\r";
    settings[6] = height + "\r";
    settings[8] = stage + "/data/birthday.ogg\r";
    settings[11] = "2\r"; // no version check
    settings[13] = stage + "/data";
    const QString config = home.path() + "/.config/Corvane/Gladwick/v.1.3/config.txt";
    QVERIFY(testsupport::writeBytes(config, settings.join('\n')));

    QProcess gladwick;
    testsupport::startGladwick(gladwick, home.path());
    QVERIFY(gladwick.waitForStarted());
    const QString id = testsupport::waitForWindow("^GLADWICK v\\.1\\.3$");
    QVERIFY2(!id.isEmpty(), "the main window was not mapped");
    QTest::qWait(300);

    const QByteArray screen = testsupport::runTool("xdotool", {"getdisplaygeometry"}).trimmed();
    const QList<QByteArray> screenSize = screen.split(' ');
    QCOMPARE(screenSize.size(), 2);
    const QByteArray geometry = testsupport::runTool("xdotool", {"getwindowgeometry", id});
    const qsizetype at = geometry.indexOf("Geometry: ");
    QVERIFY2(at >= 0, geometry.constData());
    const QList<QByteArray> size = geometry.mid(at + 10).trimmed().split('x');
    QCOMPARE(size.size(), 2);
    QVERIFY2(size[0].toInt() >= 1 && size[0].toInt() <= screenSize[0].toInt(), geometry.constData());
    QVERIFY2(size[1].toInt() >= 1 && size[1].toInt() <= screenSize[1].toInt(), geometry.constData());
    if (width == "0" || width == "-")
        QCOMPARE(size[0].toInt(), 900);

    testsupport::runTool("wmctrl", {"-c", "GLADWICK v.1.3"});
    QVERIFY2(gladwick.waitForFinished(20000), "Gladwick did not end after its window was closed");
    QCOMPARE(gladwick.exitCode(), 0);
    const QList<QByteArray> written = testsupport::readBytes(config).split('\n');
    QCOMPARE(written.size(), 14);
    QCOMPARE(written[5], size[0] + "\r");
    QCOMPARE(written[6], size[1] + "\r");
}

QTEST_GUILESS_MAIN(XTestGladwick)
#include "xtest_gladwick.moc"
