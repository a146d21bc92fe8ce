#include "desktop/autostart.h"

#include "core/files.h"
#include "desktop/userfolders.h"

#include <QDir>

namespace gw {

QString autostartEntryPath()
{
    return settingsBaseFolder() + QStringLiteral("/autostart/gladwick-reminder.desktop");
}

namespace {

// Quoting of the Exec key of the Desktop Entry Specification: the path in
// double quotes, with " ` $ and \ escaped by a backslash; in a string value
// that backslash is itself written doubled.
QString quotedExec(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QStringLiteral("\\\\");
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

} // namespace

QString autostartEntryText(const QString &reminderPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Gladwick Reminder\n"
                          "Comment=Shows the birthdays that are due\n"
                          "Exec=") +
           quotedExec(reminderPath) +
           QStringLiteral("\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

bool registerAutostartEntry(const QString &reminderPath)
{
    const QString path = autostartEntryPath();
    if (!QDir().mkpath(QDir(settingsBaseFolder()).filePath(QStringLiteral("autostart"))))
        return false;
    return writeFileAtomically(path.toStdString(), autostartEntryText(reminderPath).toStdString());
}

} // namespace gw
