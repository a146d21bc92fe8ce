#include "desktop/userfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace gw {

QString settingsBaseFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
}

QString settingsFolder()
{
    return settingsBaseFolder() + QStringLiteral("/Corvane/Gladwick/v.") + QLatin1String(programVersion);
}

QString settingsFilePath()
{
    return settingsFolder() + QStringLiteral("/config.txt");
}

QString documentsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return {};
        path = home + QStringLiteral("/Documents");
    }
    QDir().mkpath(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString listFolder(const QString &documents)
{
    return documents + QStringLiteral("Corvane/Gladwick/v.") + QLatin1String(programVersion);
}

} // namespace gw
