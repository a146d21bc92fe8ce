#pragma once
// A small, blocking CardDAV client (RFC 6352, RFC 6578) over Qt Network. Every
// call runs its own event loop until the reply is in, so it belongs in a worker
// thread or a program without windows. Nothing here ever logs the password.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace gw::sync {

enum class DavErrorCode {
    None,
    Unreachable,        // no connection, closed mid-way, host unknown
    Timeout,            // no progress within the transfer time-out
    TlsUntrusted,       // the certificate is not trusted or TLS failed
    InsecureRefused,    // plain http to a non-loopback host without the user's opt-in
    Unauthorized,       // 401: wrong user name or password
    Forbidden,          // 403
    NotFound,           // 404 / 410: the book or card is gone
    PreconditionFailed, // 412: someone else changed the card
    TokenInvalid,       // 403 with valid-sync-token: the sync token expired
    TooLarge,           // the response is over the size limit
    Rejected,           // 400, 413, 415: the server refuses this card
    BadResponse,        // not the multistatus we asked for, or too many redirects
    HttpStatus,         // any other status outside 2xx
    LocalFile,          // the list or the sync state cannot be read or written here
};

struct DavError {
    DavErrorCode code = DavErrorCode::None;
    int httpStatus = 0;
    QString detail; // for people: what failed, never a password

    explicit operator bool() const { return code != DavErrorCode::None; }
};

template <typename T> struct DavResult {
    T value{};
    DavError error;

    bool ok() const { return !error; }
};

struct DavAccount {
    QUrl server;
    QString user;
    QString password;
    bool allowPlainHttp = false; // plain http to hosts other than loopback
};

struct AddressBook {
    QUrl url;
    QString displayName;
    QString syncToken; // empty when the collection offers none
};

struct CardRef {
    QString href; // path on the server, percent-encoded as the server sent it
    QString etag;
};

struct Card {
    QString href;
    QString etag;
    QByteArray data;
    bool tooLarge = false; // alone, its answer is over the response limit: no data
};

struct SyncDelta {
    QString token;
    QList<CardRef> changed;
    QStringList removed;
};

class DavClient {
public:
    static constexpr qint64 defaultResponseLimit = 20 * 1024 * 1024;
    static constexpr int defaultTimeoutMs = 30000;

    explicit DavClient(DavAccount account);
    ~DavClient();
    DavClient(const DavClient &) = delete;
    DavClient &operator=(const DavClient &) = delete;

    const DavAccount &account() const { return account_; }
    void setPassword(const QString &password) { account_.password = password; }
    void setResponseLimit(qint64 bytes) { responseLimit_ = bytes; }
    void setTimeout(int ms) { timeoutMs_ = ms; }
    // Called before each request goes out (tests: a concurrent writer, a server going away).
    void setBeforeSend(std::function<void(const QByteArray &method, const QUrl &url)> hook)
    {
        beforeSend_ = std::move(hook);
    }

    // Finds the user's principal, the address-book home and its books.
    DavResult<QList<AddressBook>> discoverBooks();
    DavResult<QUrl> addressBookHome();
    DavResult<AddressBook> readBook(const QUrl &book);
    // Extended MKCOL of a new address book below the home.
    DavResult<AddressBook> createBook(const QUrl &home, const QString &segment, const QString &displayName);

    // Changes since the token (the whole collection for an empty token).
    DavResult<SyncDelta> syncCollection(const QUrl &book, const QString &token);
    // Every card with its ETag (for servers without sync tokens).
    DavResult<QList<CardRef>> listCards(const QUrl &book);
    // The cards' data; hrefs the server no longer has are left out. A batch whose
    // answer is over the response limit is asked for again in halves.
    DavResult<QList<Card>> fetchCards(const QUrl &book, const QStringList &hrefs);

    // Creates (empty ifMatch: If-None-Match *) or replaces a card; the new ETag.
    DavResult<QString> putCard(const QUrl &book, const QString &href, const QByteArray &vcard,
                               const QString &ifMatch);
    DavResult<bool> deleteCard(const QUrl &book, const QString &href, const QString &ifMatch);

    // The path of a href resolved against the book, for comparing hrefs.
    static QString normalHref(const QUrl &book, const QString &href);
    static bool isLoopbackHost(const QString &host);

    struct Reply {
        int status = 0;
        QByteArray body;
        QByteArray etag;
        QUrl url; // after redirects
    };
    // One request, redirects followed with the same method and body.
    DavResult<Reply> send(const QByteArray &method, const QUrl &url, const QByteArray &body, int depth = -1,
                          const QList<QPair<QByteArray, QByteArray>> &headers = {});

private:
    DavError checkAddress(const QUrl &url) const;
    DavResult<Reply> sendOnce(const QByteArray &method, const QUrl &url, const QByteArray &body, int depth,
                              const QList<QPair<QByteArray, QByteArray>> &headers);
    DavResult<QUrl> findPrincipal();

    DavAccount account_;
    qint64 responseLimit_ = defaultResponseLimit;
    int timeoutMs_ = defaultTimeoutMs;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::function<void(const QByteArray &, const QUrl &)> beforeSend_;
};

QString describe(const DavError &error); // one short line in English for logs and the command line

} // namespace gw::sync
