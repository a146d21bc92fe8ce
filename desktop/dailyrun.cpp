#include "desktop/dailyrun.h"

#include "core/files.h"
#include "desktop/desktopservices.h"
#include "desktop/userfolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

// systemd runs no program whose path holds a quote, a backslash or a
// control character, and a condition takes the rest of its line, trimmed.
bool systemdCanStart(const QString &path)
{
    if (path.isEmpty() || path.front().isSpace() || path.back().isSpace())
        return false;
    for (const QChar c : path) {
        if (c == u'"' || c == u'\'' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// "%" starts a specifier everywhere in a unit.
QString unitValue(const QString &path)
{
    return QString(path).replace(u'%', QStringLiteral("%%"));
}

QString unitPath(const char *name)
{
    return dailyRunFolder() + u'/' + QLatin1String(name);
}

QString wantsLinkPath()
{
    return dailyRunFolder() + QStringLiteral("/timers.target.wants/") + QLatin1String(dailyRunTimerName);
}

bool writeUnit(const char *name, const QString &text)
{
    return writeFileAtomically(pathBytes(unitPath(name)), text.toStdString());
}

// The link as systemctl makes it: absolute, to the unit file. An existing
// link (the user's or ours) is left alone.
bool enableTimer()
{
    const QByteArray link = QFile::encodeName(wantsLinkPath());
    struct stat st {};
    if (::lstat(link.constData(), &st) == 0)
        return true;
    if (!QDir().mkpath(dailyRunFolder() + QStringLiteral("/timers.target.wants")))
        return false;
    const QByteArray target = QFile::encodeName(unitPath(dailyRunTimerName));
    return ::symlink(target.constData(), link.constData()) == 0 || errno == EEXIST;
}

void askUserManager(DesktopServices &desktop, const QStringList &arguments)
{
    if (userManagerRunning())
        desktop.startProgram(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments,
                             {});
}

} // namespace

QString dailyRunFolder()
{
    return settingsBaseFolder() + QStringLiteral("/systemd/user");
}

QString dailyRunServiceText(const QString &reminderPath)
{
    // The display is the one the desktop gave the user manager; without one
    // Reminder ends at once, and the next logon catches up.
    return QStringLiteral("[Unit]\n"
                          "Description=Gladwick Reminder: the birthdays that are due\n"
                          "ConditionFileIsExecutable=") +
           unitValue(reminderPath) +
           QStringLiteral("\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=\"") +
           unitValue(reminderPath) + QStringLiteral("\" --now\n");
}

QString dailyRunTimerText()
{
    // Persistent: a run missed while the computer was off or asleep comes at
    // boot or resume.
    return QStringLiteral("[Unit]\n"
                          "Description=Gladwick Reminder once a day\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=*-*-* 00:01:00\n"
                          "Persistent=true\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n");
}

bool registerDailyRun(const QString &reminderPath, DesktopServices &desktop)
{
    if (!systemdCanStart(reminderPath))
        return true;
    if (!QDir().mkpath(dailyRunFolder()) ||
        !writeUnit(dailyRunServiceName, dailyRunServiceText(reminderPath)) ||
        !writeUnit(dailyRunTimerName, dailyRunTimerText()) || !enableTimer())
        return false;
    // enable reloads the manager's units before it starts the timer.
    askUserManager(desktop,
                   {QStringLiteral("enable"), QStringLiteral("--now"), QLatin1String(dailyRunTimerName)});
    return true;
}

void refreshDailyRun(const QString &reminderPath, DesktopServices &desktop)
{
    if (!systemdCanStart(reminderPath))
        return;
    bool rewritten = false;
    const auto refresh = [&rewritten](const char *name, const QString &text) {
        const Loaded<std::string> now = readFileBytes(pathBytes(unitPath(name)), textFileLimit);
        if (!now || *now == text.toStdString())
            return;
        rewritten = writeUnit(name, text) || rewritten;
    };
    refresh(dailyRunServiceName, dailyRunServiceText(reminderPath));
    refresh(dailyRunTimerName, dailyRunTimerText());
    if (rewritten)
        askUserManager(desktop, {QStringLiteral("daemon-reload")});
}

bool userManagerRunning()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(runtime + QStringLiteral("/systemd/private")).constData(), &st) == 0 &&
           S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace gw
