#include "sync/secretstore.h"

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QUrl>

#include <qt6keychain/keychain.h>

namespace gw::sync {

namespace {

const QString service = QStringLiteral("Gladwick address-book sync");

// Passwords of this session when there is no secret store.
QMutex memoryLock;
QHash<QString, QString> &memory()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError: // no session bus, no Secret Service, no KWallet
        return SecretStore::Status::Unavailable;
    default:
        return SecretStore::Status::Failed;
    }
}

void run(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain file
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

QString SecretStore::keyFor(const QString &serverUrl, const QString &user)
{
    return user + u'@' + QUrl(serverUrl).toString(QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
}

SecretStore::Read SecretStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(key);
    run(job);
    Read result{statusOf(job.error()), job.textData()};
    if (result.status == Status::Unavailable) {
        memoryOnly_ = true;
        const QMutexLocker locker(&memoryLock);
        const auto it = memory().constFind(key);
        if (it != memory().constEnd())
            return {Status::Ok, *it};
        return {Status::Unavailable, QString()};
    }
    return result;
}

SecretStore::Status SecretStore::write(const QString &key, const QString &password)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(password);
    run(job);
    const Status status = statusOf(job.error());
    if (status == Status::Unavailable) {
        memoryOnly_ = true;
        const QMutexLocker locker(&memoryLock);
        memory().insert(key, password);
    }
    return status;
}

SecretStore::Status SecretStore::remove(const QString &key)
{
    {
        const QMutexLocker locker(&memoryLock);
        memory().remove(key);
    }
    QKeychain::DeletePasswordJob job(service);
    job.setKey(key);
    run(job);
    return statusOf(job.error());
}

} // namespace gw::sync
