// What a Linux user installs: the tree under a prefix, the launcher, icons
// and metainfo that the desktop's validators accept, the installed command
// run on a real X server, and the Debian package.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

struct Result {
    int exitCode = -1;
    QByteArray output;
};

Result run(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = testsupport::readBytes(path);
    }
    return files;
}

const QString appId = "org.corvane.Gladwick";

} // namespace

class XTestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedCommandRuns();
    void layout();
    void validators();
    void debianPackage();

private:
    QTemporaryDir root_;
    QString prefix_;
};

void XTestInstall::initTestCase()
{
    prefix_ = root_.path() + "/prefix";
    const Result install =
        run("cmake", {"--install", QStringLiteral(GLADWICK_BUILD_DIR), "--prefix", prefix_});
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

void XTestInstall::layout()
{
    const QStringList expected = {
        "bin/gladwick",
        "lib/gladwick/Gladwick",
        "lib/gladwick/modules/gladwick-picturecodecs.so",
        "lib/gladwick/modules/gladwick-sound.so",
        "lib/gladwick/modules/gladwick-calendar.so",
        "lib/gladwick/data/Reminder",
        "lib/gladwick/data/reminder-windows",
        "lib/gladwick/data/revscout/Corv Revscout",
        "lib/gladwick/data/config.txt",
        "lib/gladwick/data/list.txt",
        "lib/gladwick/data/default.png",
        "lib/gladwick/data/notexisting.png",
        "lib/gladwick/data/birthday.ogg",
        "lib/gladwick/data/language/English.txt",
        "lib/gladwick/data/revscout/localversion.txt",
        "lib/gladwick/help/English/help-introduction.html",
        "lib/gladwick/help/Deutsch/help-introduction.html",
        "lib/gladwick/help/style.css",
        "lib/gladwick/help/pictures/main-window.png",
        "share/applications/" + appId + ".desktop",
        "share/metainfo/" + appId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + appId + ".svg",
        "share/icons/hicolor/48x48/apps/" + appId + ".png",
        "share/icons/hicolor/64x64/apps/" + appId + ".png",
        "share/icons/hicolor/128x128/apps/" + appId + ".png",
        "share/icons/hicolor/256x256/apps/" + appId + ".png",
    };
    for (const QString &file : expected)
        QVERIFY2(QFileInfo::exists(prefix_ + "/" + file), qPrintable(file));
    for (const char *program :
         {"bin/gladwick", "lib/gladwick/Gladwick", "lib/gladwick/data/Reminder",
          "lib/gladwick/data/reminder-windows", "lib/gladwick/data/revscout/Corv Revscout"})
        QVERIFY2(QFileInfo(prefix_ + "/" + program).isExecutable(), program);
}

void XTestInstall::validators()
{
    for (const QString suffix : {"", ".Reminder", ".Revscout"}) {
        const Result launcher =
            run("desktop-file-validate", {prefix_ + "/share/applications/" + appId + suffix + ".desktop"});
        QVERIFY2(launcher.exitCode == 0 && launcher.output.isEmpty(), launcher.output.constData());
    }
    // The hidden launchers start the installed programs.
    const QByteArray reminder =
        testsupport::readBytes(prefix_ + "/share/applications/" + appId + ".Reminder.desktop");
    QVERIFY(
        reminder.contains(QByteArray("\nExec=\"" + prefix_.toUtf8() + "/lib/gladwick/data/Reminder\"\n")));
    const QByteArray checker =
        testsupport::readBytes(prefix_ + "/share/applications/" + appId + ".Revscout.desktop");
    QVERIFY(checker.contains(
        QByteArray("\nExec=\"" + prefix_.toUtf8() + "/lib/gladwick/data/revscout/Corv Revscout\"\n")));
    const Result metainfo = run("appstreamcli", {"validate", "--no-net", "--pedantic",
                                                 prefix_ + "/share/metainfo/" + appId + ".metainfo.xml"});
    QVERIFY2(metainfo.exitCode == 0, metainfo.output.constData());
}

void XTestInstall::installedCommandRuns()
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.remove("QT_QPA_PLATFORM");
    const auto before = snapshot(prefix_);

    QProcess gladwick;
    gladwick.setProcessEnvironment(env);
    gladwick.setProcessChannelMode(QProcess::ForwardedChannels);
    gladwick.setWorkingDirectory(home.path());
    gladwick.start(prefix_ + "/bin/gladwick", {});
    QVERIFY(gladwick.waitForStarted());
    // The first-start question, answered No by its button's key.
    const QString box = testsupport::waitForWindow("^New versions$");
    QVERIFY2(!box.isEmpty(), "the first-start question did not appear");
    run("xdotool", {"windowactivate", "--sync", box}, 10000);
    run("xdotool", {"key", "--window", box, "n"}, 10000);
    QVERIFY2(!testsupport::waitForWindow("^GLADWICK v\\.1\\.3$").isEmpty(), "the main window did not appear");
    QTest::qWait(300);
    run("wmctrl", {"-c", "GLADWICK v.1.3"}, 10000);
    QVERIFY(gladwick.waitForFinished(20000));
    QCOMPARE(gladwick.exitCode(), 0);

    // The user's folders and the autostart entry point into the installed tree.
    const QString program = QDir(prefix_ + "/lib/gladwick").canonicalPath();
    const QString autostart = home.path() + "/.config/autostart/gladwick-reminder.desktop";
    QVERIFY(testsupport::readBytes(autostart).contains(
        QByteArray("Exec=\"" + program.toUtf8() + "/data/Reminder\"")));
    QVERIFY(testsupport::readBytes(autostart).contains(
        QByteArray("\nTryExec=" + program.toUtf8() + "/data/Reminder\n")));
    const Result entry = run("desktop-file-validate", {autostart});
    QVERIFY2(entry.exitCode == 0 && entry.output.isEmpty(), entry.output.constData());
    // So does the daily run, and systemd takes its units as they are.
    const QString units = home.path() + "/.config/systemd/user/";
    QVERIFY(testsupport::readBytes(units + "gladwick-reminder.service")
                .contains(QByteArray("\nExecStart=\"" + program.toUtf8() + "/data/Reminder\" --now\n")));
    QVERIFY(QFileInfo(units + "timers.target.wants/gladwick-reminder.timer").isSymLink());
    const Result verified =
        run("systemd-analyze",
            {"verify", "--user", units + "gladwick-reminder.service", units + "gladwick-reminder.timer"},
            60000, env);
    QVERIFY2(verified.exitCode == 0, verified.output.constData());
    const QList<QByteArray> settings =
        testsupport::readBytes(home.path() + "/.config/Corvane/Gladwick/v.1.3/config.txt").split('\n');
    QCOMPARE(settings.size(), 14);
    QCOMPARE(settings[13], program.toUtf8() + "/data");
    QVERIFY(QFileInfo::exists(home.path() + "/Documents/Corvane/Gladwick/v.1.3/list.txt"));
    // The export finds the calendar writer in the installed modules/.
    const Result exported =
        run(prefix_ + "/bin/gladwick", {"--export-ics", home.path() + "/b.ics"}, 20000, env);
    QVERIFY2(exported.exitCode == 0, exported.output.constData());
    QVERIFY(testsupport::readBytes(home.path() + "/b.ics").startsWith("BEGIN:VCALENDAR\r\n"));
    // Gladwick only reads its program folder.
    QVERIFY(snapshot(prefix_) == before);
}

void XTestInstall::debianPackage()
{
    const QString out = root_.path() + "/deb";
    const Result pack = run(
        "cpack", {"--config", QStringLiteral(GLADWICK_BUILD_DIR) + "/CPackConfig.cmake", "-B", out}, 600000);
    QVERIFY2(pack.exitCode == 0, pack.output.constData());
    const QStringList debs = QDir(out).entryList({"gladwick_1.3-1_*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = out + "/" + debs.first();

    const QString unpacked = root_.path() + "/unpacked";
    const Result extract = run("dpkg-deb", {"-x", deb, unpacked});
    QVERIFY2(extract.exitCode == 0, extract.output.constData());
    QVERIFY(QFileInfo(unpacked + "/usr/bin/gladwick").isExecutable());
    QVERIFY(QFileInfo(unpacked + "/usr/lib/gladwick/data/Reminder").isExecutable());
    QVERIFY(QFileInfo(unpacked + "/usr/lib/gladwick/data/reminder-windows").isExecutable());
    // The logon entry and the daily run are each user's, written by Gladwick: the package has neither.
    const Result contents = run("dpkg-deb", {"-c", deb});
    QVERIFY(contents.output.contains("usr/lib/gladwick/data/Reminder"));
    QVERIFY2(!contents.output.contains("systemd") && !contents.output.contains("autostart") &&
                 !contents.output.contains("./etc/"),
             contents.output.constData());
    QVERIFY(QFileInfo::exists(unpacked + "/usr/lib/gladwick/modules/gladwick-picturecodecs.so"));
    QVERIFY(QFileInfo::exists(unpacked + "/usr/lib/gladwick/modules/gladwick-sound.so"));
    QVERIFY(QFileInfo::exists(unpacked + "/usr/lib/gladwick/modules/gladwick-calendar.so"));
    QVERIFY(QFileInfo::exists(unpacked + "/usr/share/applications/" + appId + ".desktop"));
    QVERIFY(testsupport::readBytes(unpacked + "/usr/share/applications/" + appId + ".Reminder.desktop")
                .contains("\nExec=\"/usr/lib/gladwick/data/Reminder\"\n"));

    // The summary, then the long description line by line as dpkg shows it.
    const Result description = run("dpkg-deb", {"-f", deb, "Description"});
    QCOMPARE(description.exitCode, 0);
    QCOMPARE(QString::fromUtf8(description.output),
             QStringLiteral("personal birthday calendar with reminders at logon\n"
                            " Gladwick keeps the birthdays of up to 500 people with their ages, the days\n"
                            " left, pictures, contacts and gift ideas. Its Reminder runs at logon and\n"
                            " once a day and shows every birthday that is due with a sound.\n"));

    const Result depends = run("dpkg-deb", {"-f", deb, "Depends"});
    QVERIFY2(depends.output.contains("libqt6widgets6"), depends.output.constData());
    QVERIFY2(depends.output.contains("xdg-utils"), depends.output.constData()); // xdg-open opens addresses
    // Qt's own dialogs in the chosen language.
    QVERIFY2(depends.output.contains("qt6-translations-l10n"), depends.output.constData());
    // The modules' libraries, found in the modules rather than the programs.
    QVERIFY2(depends.output.contains("libtiff6"), depends.output.constData());
    QVERIFY2(depends.output.contains("libsdl2"), depends.output.constData());
    QVERIFY2(depends.output.contains("libical3"), depends.output.constData());

    const Result lintian = run("lintian", {"--fail-on", "error", "--tag-display-limit", "0", deb}, 600000);
    QVERIFY2(lintian.exitCode == 0, lintian.output.constData());
    QVERIFY2(!lintian.output.contains("\nE: ") && !lintian.output.startsWith("E: "),
             lintian.output.constData());
}

QTEST_GUILESS_MAIN(XTestInstall)
#include "xtest_install.moc"
