// The staged Gladwick on a 1366 x 768 screen at the scale factors laptops use:
// the whole window, frame and bottom buttons included, is on the screen, and
// the size it was given is what the settings keep.
#include "core/settings.h"
#include "core/textrules.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QThread>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    return QString::fromUtf8(testsupport::runTool(program, arguments)).trimmed();
}

// The outer frame of a window: its client area grown by the frame extents.
QRect frameOf(const QString &window)
{
    QRect client;
    for (const QString &line : run("xwininfo", {"-id", window}).split(u'\n')) {
        const QString t = line.trimmed();
        const int value = t.section(u':', 1).trimmed().toInt();
        if (t.startsWith("Absolute upper-left X:"))
            client.moveLeft(value);
        else if (t.startsWith("Absolute upper-left Y:"))
            client.moveTop(value);
        else if (t.startsWith("Width:"))
            client.setWidth(value);
        else if (t.startsWith("Height:"))
            client.setHeight(value);
    }
    const QStringList extents =
        run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (extents.size() != 4)
        return {};
    return client.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                           extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
}

} // namespace

class XTestScaledScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
};

void XTestScaledScreen::windowFitsTheScreen_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("1.25") << "1.25";
    QTest::newRow("1.5") << "1.5";
}

void XTestScaledScreen::windowFitsTheScreen()
{
    QFETCH(QString, scale);
    const QString home = QDir::homePath();
    QVERIFY(testsupport::writeKnownUserProfile(home)); // the design size, 900 x 660, at 40,40

    QProcess gladwick;
    QProcessEnvironment env = testsupport::homeEnvironment(home);
    env.insert("QT_SCALE_FACTOR", scale);
    gladwick.setProcessEnvironment(env);
    gladwick.setProcessChannelMode(QProcess::ForwardedChannels);
    gladwick.setWorkingDirectory(QDir::tempPath());
    gladwick.start(testsupport::stageDir() + "/Gladwick", {});
    const QString window = testsupport::waitForWindow("^GLADWICK v\\.1\\.3$");
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QThread::msleep(500);
    const QRect frame = frameOf(window);
    testsupport::saveScreen("scaled-" + scale);
    QVERIFY2(QRect(0, 0, 1366, 768).contains(frame), qPrintable(QString("frame %1,%2 %3x%4")
                                                                    .arg(frame.x())
                                                                    .arg(frame.y())
                                                                    .arg(frame.width())
                                                                    .arg(frame.height())));

    run("wmctrl", {"-c", "GLADWICK v.1.3"});
    QVERIFY(gladwick.waitForFinished(20000));
    const auto settings = gw::parseSettings(
        testsupport::readBytes(home + "/.config/Corvane/Gladwick/v.1.3/config.txt").toStdString());
    QVERIFY(settings);
    // What was used is what is kept, in the program's own (unscaled) pixels.
    const double factor = scale.toDouble();
    const int storedHeight = static_cast<int>(gw::readNumber((*settings)[gw::Settings::MainWindowHeight]));
    QVERIFY2(storedHeight < 660, qPrintable(QString::number(storedHeight)));
    QVERIFY(std::abs(storedHeight * factor - frame.height()) < 80); // the frame's title bar and borders
}

QTEST_GUILESS_MAIN(XTestScaledScreen)
#include "xtest_scaledscreen.moc"
