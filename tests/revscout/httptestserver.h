#pragma once
// A tiny HTTP server on 127.0.0.1 for the checker's tests. It serves one
// connection at a time with a scripted reply per request target and records
// the request bytes it received. Every wait is bounded, and it stops with the test.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class HttpTestServer {
public:
    struct Reply {
        QByteArray bytes;
        bool hold = false; // after the bytes keep the connection open and silent
        // Above zero: the body (what follows the headers) goes out one byte at a
        // time with this pause between them.
        std::chrono::milliseconds drip{0};
    };

    HttpTestServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~HttpTestServer()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    quint16 port() const { return port_; }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port_); }
    QByteArray address(const QByteArray &target) const { return base() + target; }

    // target as in the request line, e.g. "/version.txt"
    void setReply(const QByteArray &target, const Reply &reply)
    {
        std::lock_guard lock(mutex_);
        replies_[target] = reply;
    }
    void setReply(const QByteArray &target, const QByteArray &bytes)
    {
        setReply(target, Reply{bytes, false});
    }

    QList<QByteArray> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    static QByteArray ok(const QByteArray &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

private:
    using Clock = std::chrono::steady_clock;

    void serve()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            answer(c);
            ::close(c);
        }
    }

    void answer(int c)
    {
        QByteArray request;
        const auto readUntil = Clock::now() + std::chrono::seconds(1);
        while (!stop_ && !request.contains("\r\n\r\n") && Clock::now() < readUntil) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray target = words.size() > 1 ? words[1] : QByteArray();
        Reply reply{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", false};
        {
            std::lock_guard lock(mutex_);
            requests_ << request;
            reply = replies_.value(target, reply);
        }
        qsizetype sent = 0;
        const qsizetype headerEnd = reply.bytes.indexOf("\r\n\r\n");
        while (!stop_ && sent < reply.bytes.size()) {
            const bool dripping = reply.drip.count() > 0 && headerEnd >= 0 && sent >= headerEnd + 4;
            const std::size_t piece =
                dripping
                    ? 1
                    : size_t((reply.drip.count() > 0 && headerEnd >= 0 ? headerEnd + 4 : reply.bytes.size()) -
                             sent);
            const ssize_t n = ::send(c, reply.bytes.constData() + sent, piece, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
            for (auto until = Clock::now() + (dripping ? reply.drip : std::chrono::milliseconds(0));
                 !stop_ && Clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (reply.hold) {
            const auto holdUntil = Clock::now() + std::chrono::seconds(8);
            while (!stop_ && Clock::now() < holdUntil) {
                pollfd p{c, POLLIN, 0};
                // The client closing its end ends the hold.
                if (::poll(&p, 1, 20) > 0) {
                    char b;
                    if (::recv(c, &b, 1, 0) <= 0)
                        break;
                }
            }
        }
    }

    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QMap<QByteArray, Reply> replies_;
    QList<QByteArray> requests_;
    std::thread thread_;
};
