#include "desktop/singleinstance.h"

#include "desktop/userfolders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

constexpr qsizetype socketPathLimit = 107; // sun_path holds 108 bytes with its terminating zero
constexpr int commandLimit = 4096;
constexpr int commandWaitMs = 3000;

// $XDG_RUNTIME_DIR when it is a folder of this user's.
QString runtimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        return {};
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid())
        return {};
    return folder;
}

QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'.')
            c = u'_';
    }
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// The folder and the base of the names: in the runtime folder plain, in the
// settings folder (which may be shared between hosts) with the host name.
QString basePath()
{
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/org.corvane.Gladwick");
    const ProfileLayout layout{pathBytes(settingsBaseFolder()), {}, {}};
    return pathText(layout.settingsFolder()) + QStringLiteral("/gladwick-") + hostPart();
}

// A short folder of this user's for socket paths that would be too long
// where the lock is: in the temporary folder, or in /tmp when even that is
// too deep.
QString shortSocketFolder(qsizetype nameLength)
{
    for (const QString &base : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        const QString folder = base + QStringLiteral("/gladwick-") + QString::number(::getuid());
        const QByteArray name = QFile::encodeName(folder);
        if (name.size() + 1 + nameLength > socketPathLimit)
            continue;
        ::mkdir(name.constData(), 0700);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            (st.st_mode & 077) != 0)
            continue;
        return folder;
    }
    return {};
}

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockPath()
{
    return basePath() + QStringLiteral(".lock");
}

QString SingleInstance::socketPath()
{
    const QString path = basePath() + QStringLiteral(".socket");
    if (QFile::encodeName(path).size() <= socketPathLimit)
        return path;
    // Named after the full path, so two lock folders never share a socket.
    const QString name =
        QString::fromLatin1(
            QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex().left(16)) +
        QStringLiteral(".socket");
    const QString folder = shortSocketFolder(name.size());
    return folder.isEmpty() ? path : folder + QStringLiteral("/") + name;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (lock_)
        return Claim::Ours;
    QDir().mkpath(QFileInfo(lockPath()).path());
    auto lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: a live holder keeps it however long it runs; a
    // dead one's (another pid, or no such process) is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return lock->error() == QLockFile::LockFailedError ? Claim::Running : Claim::Failed;

    const QString socket = socketPath();
    if (QFile::encodeName(socket).size() > socketPathLimit)
        return Claim::Failed;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a crash: ours to replace, we hold the lock.
    QLocalServer::removeServer(socket);
    if (!server->listen(socket))
        return Claim::Failed;
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    lock_ = std::move(lock);
    server_ = std::move(server);
    return Claim::Ours;
}

void SingleInstance::release()
{
    if (server_) {
        server_->close();
        server_.reset();
    }
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
}

bool SingleInstance::holdsLock() const
{
    return lock_ != nullptr;
}

void SingleInstance::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void SingleInstance::takeConnection()
{
    while (QLocalSocket *socket = server_ ? server_->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that sends no whole line in time is dropped.
        QTimer::singleShot(commandWaitMs, socket, [socket] {
            if (!socket->property("answered").toBool())
                socket->abort();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("taken").toBool())
                return;
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > commandLimit)
                    socket->abort();
                return;
            }
            socket->setProperty("taken", true);
            socket->setProperty("answered", true); // the handler may take its time
            const QByteArray command = socket->readLine(commandLimit).trimmed();
            const QPointer<QLocalSocket> guard(socket);
            const Reply reply = [guard](const QByteArray &answer) {
                if (!guard)
                    return;
                guard->write(answer);
                guard->flush();
                guard->disconnectFromServer();
            };
            if (handler_)
                handler_(command, reply);
            else
                reply(QByteArrayLiteral("unknown\n"));
        });
    }
}

bool SingleInstance::isRunning()
{
    QLockFile lock(lockPath());
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true; // a lock of another host's process cannot be checked: count it
    return processRuns(pid);
}

std::optional<QByteArray> SingleInstance::send(const QByteArray &command, int timeoutMs)
{
    QLocalSocket socket;
    const QDeadlineTimer deadline(timeoutMs);
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return std::nullopt;
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return std::nullopt;
    QByteArray answer;
    while (socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))) {
            if (socket.state() == QLocalSocket::ConnectedState)
                return std::nullopt; // no answer in time
            break;
        }
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer;
}

} // namespace gw
