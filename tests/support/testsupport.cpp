#include "testsupport.h"
#include "entrybuilder.h"

#include "core/birthdaylist.h"
#include "core/settings.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

namespace testsupport {

QString sourceDir()
{
    return QStringLiteral(GLADWICK_SOURCE_DIR);
}
QString stageDir()
{
    return QStringLiteral(GLADWICK_STAGE_DIR);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
               ? process.readAllStandardOutput()
               : QByteArray();
}

QString waitForWindow(const QString &namePattern, int timeoutMs, const QProcess *program)
{
    // Polling rather than "search --sync": windows that come and go meanwhile
    // make xdotool fail with an X error.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && (!program || program->state() != QProcess::NotRunning)) {
        const QByteArray found = runTool("xdotool", {"search", "--onlyvisible", "--name", namePattern}, 5000);
        if (!found.trimmed().isEmpty())
            return QString::fromLatin1(found.split('\n').first());
        QThread::msleep(200);
    }
    // What was on the screen instead, for the failure's log.
    QByteArray names;
    const QByteArray shown = runTool("xdotool", {"search", "--onlyvisible", "--name", "."}, 5000);
    for (const QByteArray &id : shown.split('\n'))
        if (!id.isEmpty())
            names += " \"" + runTool("xdotool", {"getwindowname", QString::fromLatin1(id)}).trimmed() + '"';
    qWarning("no window named %s in %d ms; visible:%s", qPrintable(namePattern), timeoutMs,
             names.isEmpty() ? " none" : names.constData());
    return {};
}

void chooseFirstMenuItem(const QString &window, int item)
{
    runTool("xdotool", {"windowactivate", "--sync", window});
    runTool("xdotool", {"mousemove", "--window", window, "12", "10", "click", "1"});
    QTest::qWait(400);
    for (int i = 0; i < item; ++i) {
        runTool("xdotool", {"key", "Down"});
        QTest::qWait(60);
    }
    runTool("xdotool", {"key", "Return"});
}

bool writeKnownUserProfile(const QString &home)
{
    auto settings = gw::parseSettings(readBytes(stageDir() + "/data/config.txt").toStdString());
    if (!settings)
        return false;
    (*settings)[gw::Settings::AutostartDone] = "1";
    (*settings)[gw::Settings::UpdateCheckMode] = "2";
    (*settings)[gw::Settings::MainWindowX] = "40";
    (*settings)[gw::Settings::MainWindowY] = "40";
    gw::BirthdayList list;
    list.entries.push_back(
        {"Ada Lovelace", "10", "12", "1815", "1", "1", "", "", "", "", "", "", "", "", "", ""});
    return writeBytes(home + "/.config/Corvane/Gladwick/v.1.3/config.txt",
                      QByteArray::fromStdString(gw::formatSettingsReminder(*settings))) &&
           writeBytes(home + "/Documents/Corvane/Gladwick/v.1.3/list.txt",
                      QByteArray::fromStdString(gw::formatList(list)));
}

bool writeDueTodayProfile(const QString &home)
{
    if (!writeKnownUserProfile(home))
        return false;
    const QString settingsPath = home + "/.config/Corvane/Gladwick/v.1.3/config.txt";
    auto settings = gw::parseSettings(readBytes(settingsPath).toStdString());
    if (!settings)
        return false;
    (*settings)[gw::Settings::DataFolder] = QString(stageDir() + "/data").toStdString();
    const QDate today = QDate::currentDate();
    gw::BirthdayList list;
    list.entries.push_back(entry("Ada Lovelace", today.day(), today.month(), 1815));
    return writeBytes(settingsPath, QByteArray::fromStdString(gw::formatSettingsReminder(*settings))) &&
           writeBytes(home + "/Documents/Corvane/Gladwick/v.1.3/list.txt",
                      QByteArray::fromStdString(gw::formatList(list)));
}

QProcessEnvironment homeEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

bool addFakeTime(QProcessEnvironment &env, const QString &start)
{
    // Debian keeps it in the multiarch folder, e.g. /usr/lib/<triplet>/faketime.
    QString library;
    const QStringList folders = QDir("/usr/lib").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : QStringList{"."} + folders) {
        const QString path = "/usr/lib/" + folder + "/faketime/libfaketime.so.1";
        if (QFile::exists(path)) {
            library = QDir::cleanPath(path);
            break;
        }
    }
    if (library.isEmpty())
        return false;
    env.insert("LD_PRELOAD", library);
    env.insert("FAKETIME", start);
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    // libfaketime comes before the sanitizer runtime in the load order.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    return true;
}

void startGladwick(QProcess &gladwick, const QString &home)
{
    gladwick.setProcessEnvironment(homeEnvironment(home));
    gladwick.setProcessChannelMode(QProcess::ForwardedChannels);
    gladwick.setWorkingDirectory(QDir::tempPath()); // it finds its own folder
    gladwick.start(stageDir() + "/Gladwick", {});
}

void saveScreen(const QString &name)
{
    const QString folder = QStringLiteral(GLADWICK_BUILD_DIR "/renders");
    QDir().mkpath(folder);
    runTool("/usr/bin/import", {"-window", "root", folder + "/" + name + ".png"});
}

QString unusableModule(const QString &folder, const QString &kind)
{
    const QString path = folder + QStringLiteral("/") + kind + QStringLiteral(".so");
    if (kind == QLatin1String("text"))
        writeBytes(path, "not a module");
    return path;
}

} // namespace testsupport
