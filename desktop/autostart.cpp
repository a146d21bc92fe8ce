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

// Quoting of the Exec key of a desktop entry file, in two layers.
// Inside the double quotes " ` $ and \ take a backslash, and "%" is doubled
// so that no field code can start; the whole value is then a string value,
// whose own escapes double every backslash and spell out control characters.
QString quotedExec(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c;
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else if (c == u'\n')
            quoted += QStringLiteral("\\n");
        else if (c == u'\t')
            quoted += QStringLiteral("\\t");
        else if (c == u'\r')
            quoted += QStringLiteral("\\r");
        else
            quoted += c;
    }
    return u'"' + quoted + u'"';
}

// A plain string value (TryExec): only its own escapes, no quoting.
QString stringValue(const QString &path)
{
    QString value;
    for (const QChar c : path) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

} // namespace

QString autostartEntryText(const QString &reminderPath)
{
    // TryExec: a desktop skips the entry once Reminder is removed with its installation.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Gladwick Reminder\n"
                          "Comment=Shows the birthdays that are due\n"
                          "TryExec=") +
           stringValue(reminderPath) + QStringLiteral("\nExec=") + quotedExec(reminderPath) +
           QStringLiteral("\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

bool registerAutostartEntry(const QString &reminderPath)
{
    const QString path = autostartEntryPath();
    if (!QDir().mkpath(QDir(settingsBaseFolder()).filePath(QStringLiteral("autostart"))))
        return false;
    return writeFileAtomically(pathBytes(path), autostartEntryText(reminderPath).toStdString());
}

void refreshAutostartEntry(const QString &reminderPath)
{
    const QString path = autostartEntryPath();
    const Loaded<std::string> bytes = readFileBytes(pathBytes(path), textFileLimit);
    if (!bytes)
        return;
    const QString tryExec = QStringLiteral("TryExec=") + stringValue(reminderPath);
    const QString exec = QStringLiteral("Exec=") + quotedExec(reminderPath);
    QStringList lines = QString::fromStdString(*bytes).split(u'\n');
    bool changed = false;
    for (QString &line : lines) {
        const QString &wanted = line.startsWith(QLatin1String("TryExec=")) ? tryExec
                                : line.startsWith(QLatin1String("Exec="))  ? exec
                                                                           : line;
        if (line != wanted) {
            line = wanted;
            changed = true;
        }
    }
    if (changed)
        writeFileAtomically(pathBytes(path), lines.join(u'\n').toStdString());
}

} // namespace gw
