#include "desktop/userfolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace gw {

std::string pathBytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString pathText(std::string_view bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString settingsBaseFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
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

ProfileLayout resolveProfile(const std::string &listFallback)
{
    const std::string documents = pathBytes(documentsFolder());
    return {pathBytes(settingsBaseFolder()), documents.empty() ? listFallback : documents, documents};
}

} // namespace gw
