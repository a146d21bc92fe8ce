#pragma once
// A small, blocking CardDAV client (RFC 6352, RFC 6578) over libcurl, which
// hands each answer over as it arrives and reads no faster than it is taken.
// Every call blocks until the answer is in, so it belongs in a worker thread or
// a program without windows. Nothing here ever logs the password.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace gw::sync {

struct DavResponse;

enum class DavErrorCode {
    None,
    Unreachable,        // no connection, closed mid-way, host unknown
    Timeout,            // no answer within the request's deadline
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
    // 15 and 16 are faults of the command, not of the server (SyncFault).
    OtherOrigin = 17, // a redirect or href to another scheme, host or port: nothing sent there
    TooSlow = 18,     // an answer begun but not finished within the deadline, or the sync's own
    NoBookHere = 19,  // set-up: 404 at the address given
    // The sync state is there but cannot be read; numbered as SyncFault::StateUnreadable.
    StateUnreadable = 20,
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
    int outside = 0; // members outside the book, skipped
};

struct CardListing {
    QList<CardRef> cards;
    int outside = 0; // members outside the book, skipped
};

class DavClient {
public:
    static constexpr qint64 defaultResponseLimit = 20 * 1024 * 1024;
    static constexpr int defaultTimeoutMs = 30000; // a whole request, first byte to last

    explicit DavClient(DavAccount account);
    ~DavClient();
    DavClient(const DavClient &) = delete;
    DavClient &operator=(const DavClient &) = delete;

    const DavAccount &account() const { return account_; }
    void setPassword(const QString &password) { account_.password = password; }
    void setResponseLimit(qint64 bytes) { responseLimit_ = bytes; }
    void setTimeout(int ms) { timeoutMs_ = ms; }
    // No request runs past this (a whole sync's deadline); none by default.
    void setDeadline(QDeadlineTimer deadline) { deadline_ = deadline; }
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
    DavResult<CardListing> listCards(const QUrl &book);
    // The cards' data; hrefs the server no longer has are left out. A batch whose
    // answer is over the response limit is asked for again in halves.
    DavResult<QList<Card>> fetchCards(const QUrl &book, const QStringList &hrefs);

    // Creates (empty ifMatch: If-None-Match *) or replaces a card; the new ETag.
    DavResult<QString> putCard(const QUrl &book, const QString &href, const QByteArray &vcard,
                               const QString &ifMatch);
    DavResult<bool> deleteCard(const QUrl &book, const QString &href, const QString &ifMatch);

    // The path of a href resolved against the book, for comparing hrefs:
    // percent-decoded and encoded again one way, dot segments resolved, no
    // query. Empty when it is not a card of the book itself (another scheme,
    // host or port, above or beside the book, or in a folder below it).
    static QString memberHref(const QUrl &book, const QString &href);
    // The book's own path in the same form, ending in "/".
    static QString bookPath(const QUrl &book);
    static bool isLoopbackHost(const QString &host);
    // "https://host:443": what must match for the password to go along.
    static QString originOf(const QUrl &url);

    struct Reply {
        int status = 0;
        QByteArray body; // empty when a sink took it
        QByteArray etag;
        QUrl url; // after redirects
    };
    // Takes a 2xx answer's bytes as they arrive; false ends the request.
    using BodySink = std::function<bool(const QByteArray &bytes)>;
    // One request, redirects on the same server followed with the same method and body.
    DavResult<Reply> send(const QByteArray &method, const QUrl &url, const QByteArray &body, int depth = -1,
                          const QList<QPair<QByteArray, QByteArray>> &headers = {},
                          const BodySink &sink = {});

    // A PROPFIND or REPORT whose multistatus is read as it arrives, each
    // response handed to onResponse; its sync token and final address.
    struct MultistatusEnd {
        QString syncToken;
        QUrl url;
    };
    DavResult<MultistatusEnd> sendForMultistatus(const QByteArray &method, const QUrl &url,
                                                 const QByteArray &body, int depth,
                                                 const std::function<void(DavResponse &&)> &onResponse);

private:
    DavError checkAddress(const QUrl &url) const;
    DavResult<Reply> sendOnce(const QByteArray &method, const QUrl &url, const QByteArray &body, int depth,
                              const QList<QPair<QByteArray, QByteArray>> &headers, const BodySink &sink);
    DavResult<QUrl> findPrincipal();

    DavAccount account_;
    qint64 responseLimit_ = defaultResponseLimit;
    int timeoutMs_ = defaultTimeoutMs;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
    struct Connection; // one libcurl handle: its connection is used again
    std::unique_ptr<Connection> connection_;
    std::function<void(const QByteArray &, const QUrl &)> beforeSend_;
};

QString describe(const DavError &error); // one short line in English for logs and the command line

} // namespace gw::sync
