// The staged programs under a real X server: each window names the launcher
// it belongs to the way X11 docks match them (WM_CLASS against the launcher's
// StartupWMClass), and carries the launcher's icon.
#include "core/birthdaylist.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QString xprop(const QString &window, const QString &property)
{
    return QString::fromUtf8(testsupport::runTool("xprop", {"-id", window, property}));
}

// "WM_CLASS(STRING) = "instance", "class"" -> class
QString windowClass(const QString &window)
{
    const QRegularExpressionMatch m =
        QRegularExpression(R"re(= "([^"]*)", "([^"]*)")re").match(xprop(window, "WM_CLASS"));
    return m.hasMatch() ? m.captured(2) : QString();
}

QString launcherKey(const QString &file, const QString &key)
{
    for (const QByteArray &line : testsupport::readBytes(file).split('\n')) {
        if (line.startsWith(QByteArray(key.toUtf8() + "=")))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

struct Running {
    QProcess process;
    ~Running()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

} // namespace

class XTestIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowsMatchTheirLaunchers_data();
    void windowsMatchTheirLaunchers();
};

void XTestIdentity::windowsMatchTheirLaunchers_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("launcher");
    QTest::newRow("Gladwick") << "Gladwick" << QStringList() << "^GLADWICK v\\.1\\.3$"
                              << "org.corvane.Gladwick.desktop";
    QTest::newRow("Reminder") << "data/Reminder" << QStringList() << "^Gladwick Reminder$"
                              << "org.corvane.Gladwick.Reminder.desktop.in";
    QTest::newRow("checker") << "data/revscout/Corv Revscout" << QStringList{"0", "English"}
                             << "^Corv Revscout"
                             << "org.corvane.Gladwick.Revscout.desktop.in";
}

void XTestIdentity::windowsMatchTheirLaunchers()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, title);
    QFETCH(QString, launcher);

    const QString home = QDir::homePath();
    QVERIFY(testsupport::writeDueTodayProfile(home));

    Running running;
    running.process.setProcessEnvironment(testsupport::homeEnvironment(home));
    running.process.setProcessChannelMode(QProcess::ForwardedChannels);
    running.process.setWorkingDirectory(QDir::tempPath());
    running.process.start(testsupport::stageDir() + "/" + program, arguments);
    QVERIFY(running.process.waitForStarted());
    const QString window = testsupport::waitForWindow(title, 60000);
    QVERIFY2(!window.isEmpty(), "the window did not appear");

    const QString file = testsupport::sourceDir() + "/packaging/" + launcher;
    QCOMPARE(windowClass(window), launcherKey(file, "StartupWMClass"));
    QCOMPARE(launcherKey(file, "Icon"), QStringLiteral("org.corvane.Gladwick"));
    const QString icon = xprop(window, "_NET_WM_ICON");
    QVERIFY2(icon.contains("Icon (48 x 48)") && icon.contains("Icon (128 x 128)"),
             qPrintable(icon.left(200)));
}

QTEST_GUILESS_MAIN(XTestIdentity)
#include "xtest_identity.moc"
