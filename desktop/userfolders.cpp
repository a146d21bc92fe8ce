#include "desktop/userfolders.h"

#include "core/xdgfolders.h"

#include <QDir>
#include <QFile>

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
    // Not QStandardPaths: it takes a relative XDG_DOCUMENTS_DIR as it stands,
    // which would put the list below the current folder.
    const QString path = pathText(documentsFolder(processEnvironment()));
    QDir().mkpath(path);
    return path;
}

ProfileLayout resolveProfile(const std::string &listFallback)
{
    const std::string documents = pathBytes(documentsFolder());
    return {pathBytes(settingsBaseFolder()), documents.empty() ? listFallback : documents, documents};
}

} // namespace gw
