#pragma once
// One Gladwick per user session: a lock file held for the program's life and
// a Unix socket on which the running instance takes commands ("raise",
// "sync", …) from later starts and from the command line: one line, one
// answer, then the connection closes. Plain sockets rather than Qt Network,
// which with its Kerberos and proxy libraries would add a tenth to the start.

#include "core/files.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;
class QSocketNotifier;

namespace gw {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Ours,    // this process is the instance; its server listens
        Running, // another live process holds the lock
        Failed,  // neither: the lock or the socket could not be made
    };
    // Takes the lock (a lock of a process that no longer runs is taken over,
    // one of a live process never, however old) and starts the server.
    Claim claim();
    // Closes the server and gives the lock up, so a new instance can start at once.
    void release();
    bool holdsLock() const;

    // Answers a command; the reply may come later (the connection waits).
    using Reply = std::function<void(const QByteArray &answer)>;
    using Handler = std::function<void(const QByteArray &command, const Reply &reply)>;
    void setHandler(Handler handler);

    // For other processes (a second start, the command line): is an instance
    // running, and the running instance's answer to one command (nothing when
    // none answers within the time).
    static bool isRunning();
    static std::optional<QByteArray> send(const QByteArray &command, int timeoutMs = 5000);

    // Where the lock and the socket live: $XDG_RUNTIME_DIR, else the
    // settings folder with the host name in the names.
    static QString lockPath();
    static QString socketPath();

private:
    class Connection;
    void takeConnections();
    void connectionEnded();

    std::unique_ptr<QLockFile> lock_;
    FileDescriptor server_; // the listening socket
    QByteArray serverFile_;
    std::unique_ptr<QSocketNotifier> serverNotifier_;
    Handler handler_;
    int connections_ = 0;
    bool acceptPaused_ = false;
};

} // namespace gw
