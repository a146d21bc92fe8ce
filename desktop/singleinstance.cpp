#include "desktop/singleinstance.h"

#include "desktop/userfolders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace gw {

namespace {

constexpr qsizetype socketPathLimit = 107; // sun_path holds 108 bytes with its terminating zero
constexpr int commandLimit = 4096;
constexpr int commandWaitMs = 1000; // for the whole command line after the connection
constexpr int connectionLimit = 16; // held at once; the rest wait in the queue
constexpr int acceptPauseMs = 250;  // when accept fails for want of descriptors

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

// The address of a socket path; false when it does not fit.
bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() > socketPathLimit)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits for fd to become ready for events until the deadline: false when it
// passed first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// Only this user's processes may give commands, whatever the socket's mode.
bool peerIsUs(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

} // namespace

// One client's connection: a line is read, handed to the handler, and the
// connection closes once the answer is written (or when the client goes).
class SingleInstance::Connection : public QObject {
public:
    Connection(FileDescriptor fd, SingleInstance *owner)
        : QObject(owner), owner_(owner), fd_(std::move(fd)), reader_(fd_.get(), QSocketNotifier::Read)
    {
        ++owner->connections_;
        connect(&reader_, &QSocketNotifier::activated, this, [this, owner] { read(owner); });
        // A client that sends no whole line in time is dropped.
        QTimer::singleShot(commandWaitMs, this, [this] {
            if (!taken_)
                close();
        });
    }
    ~Connection() override
    {
        if (owner_) // not while the instance itself goes
            owner_->connectionEnded();
    }
    void answer(const QByteArray &text)
    {
        pending_ = text;
        writer_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Write);
        connect(writer_.get(), &QSocketNotifier::activated, this, &Connection::write);
        write();
    }

private:
    void read(SingleInstance *owner)
    {
        char chunk[1024];
        const ssize_t got = ::recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0) {
            close(); // the client went (or failed)
            return;
        }
        if (taken_)
            return; // past the command line: ignored
        line_.append(chunk, got);
        const qsizetype end = line_.indexOf('\n');
        if (end < 0) {
            if (line_.size() > commandLimit)
                close();
            return;
        }
        taken_ = true; // the handler may take its time
        const QByteArray command = line_.left(std::min<qsizetype>(end, commandLimit)).trimmed();
        line_.clear();
        const QPointer<Connection> guard(this);
        const Reply reply = [guard](const QByteArray &answer) {
            if (guard)
                guard->answer(answer);
        };
        if (owner->handler_)
            owner->handler_(command, reply);
        else
            reply(QByteArrayLiteral("unknown\n"));
    }

    void write()
    {
        while (!pending_.isEmpty()) {
            const ssize_t sent =
                ::send(fd_.get(), pending_.constData(), size_t(pending_.size()), MSG_NOSIGNAL);
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return; // the rest when the socket takes more
            if (sent < 0)
                break;
            pending_.remove(0, sent);
        }
        close();
    }

    void close()
    {
        reader_.setEnabled(false);
        if (writer_)
            writer_->setEnabled(false);
        deleteLater();
    }

    QPointer<SingleInstance> owner_;
    FileDescriptor fd_; // closed after the notifiers on it are gone
    QSocketNotifier reader_;
    std::unique_ptr<QSocketNotifier> writer_;
    QByteArray line_;
    QByteArray pending_;
    bool taken_ = false;
};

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
    sockaddr_un address{};
    if (!socketAddress(socket, address))
        return Claim::Failed;
    FileDescriptor server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!server)
        return Claim::Failed;
    // A socket left by a crash: ours to replace, we hold the lock.
    ::unlink(address.sun_path);
    if (::bind(server.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(server.get(), 16) != 0)
        return Claim::Failed;
    server_ = std::move(server);
    serverFile_ = address.sun_path;
    serverNotifier_ = std::make_unique<QSocketNotifier>(server_.get(), QSocketNotifier::Read);
    connect(serverNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::takeConnections);
    lock_ = std::move(lock);
    return Claim::Ours;
}

void SingleInstance::release()
{
    if (server_) {
        serverNotifier_.reset();
        server_.reset();
        ::unlink(serverFile_.constData());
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

void SingleInstance::takeConnections()
{
    while (connections_ < connectionLimit) {
        FileDescriptor fd(::accept4(server_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (fd) {
            if (peerIsUs(fd.get()))
                new Connection(std::move(fd), this);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or memory: the connection stays queued and the
            // notifier would fire again at once. Try again in a while instead.
            acceptPaused_ = true;
            serverNotifier_->setEnabled(false);
            QTimer::singleShot(acceptPauseMs, this, [this] {
                acceptPaused_ = false;
                if (serverNotifier_)
                    serverNotifier_->setEnabled(true);
            });
        }
        return;
    }
    // Full: the rest wait in the queue until one of these closes.
    serverNotifier_->setEnabled(false);
}

void SingleInstance::connectionEnded()
{
    --connections_;
    if (serverNotifier_ && !acceptPaused_)
        serverNotifier_->setEnabled(true);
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
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un address{};
    if (!socketAddress(socketPath(), address))
        return std::nullopt;
    const FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!connection)
        return std::nullopt;
    const int fd = connection.get();
    // A full queue of waiting connections is tried again until the deadline.
    while (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        if ((errno != EAGAIN && errno != EINTR) || deadline.hasExpired())
            return std::nullopt;
        ::usleep(10000);
    }
    QByteArray out = command + '\n';
    while (!out.isEmpty()) {
        const ssize_t sent = ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
        if (sent >= 0)
            out.remove(0, sent);
        else if ((errno != EAGAIN && errno != EINTR) || !waitFor(fd, POLLOUT, deadline))
            return std::nullopt;
    }
    // The answer ends where the instance closes the connection.
    QByteArray answer;
    for (;;) {
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            answer.append(chunk, got);
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return answer;
        if (!waitFor(fd, POLLIN, deadline))
            return std::nullopt; // no answer in time
    }
}

} // namespace gw
