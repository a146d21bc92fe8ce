#include "sync/davclient.h"

#include "sync/davxml.h"

#include <QHostAddress>
#include <QSet>

#include <curl/curl.h>

#include <mutex>

namespace gw::sync {

namespace {

constexpr int maxRedirects = 5;
constexpr int multigetBatch = 100;
// What is kept of an error answer (only a DAV:error body is read from it).
constexpr qint64 errorBodyLimit = 64 * 1024;

DavError error(DavErrorCode code, QString detail, int status = 0)
{
    return DavError{code, status, std::move(detail)};
}

DavError statusError(int status, const QByteArray &body, const QByteArray &method)
{
    const QString detail = QStringLiteral("HTTP %1").arg(status);
    switch (status) {
    case 401:
        return error(DavErrorCode::Unauthorized, detail, status);
    case 403:
        if (errorBodyNames(body, propName(davNs, "valid-sync-token")))
            return error(DavErrorCode::TokenInvalid, detail, status);
        return error(DavErrorCode::Forbidden, detail, status);
    case 404:
    case 410:
        return error(DavErrorCode::NotFound, detail, status);
    case 412:
        // Only a card's If-Match can fail; on a listing it says nothing of cards.
        if (method == "PUT" || method == "DELETE")
            return error(DavErrorCode::PreconditionFailed, detail, status);
        return error(DavErrorCode::HttpStatus, detail, status);
    case 400:
    case 413:
    case 415:
        return error(DavErrorCode::Rejected, detail, status);
    default:
        return error(DavErrorCode::HttpStatus, detail, status);
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

template <typename T> DavResult<T> failed(DavError e)
{
    DavResult<T> result;
    result.error = std::move(e);
    return result;
}

bool isAddressBook(const DavResponse &response)
{
    const auto it = response.properties.constFind(propName(davNs, "resourcetype"));
    return it != response.properties.constEnd() && it->childNames.contains(propName(cardNs, "addressbook"));
}

QString propertyText(const DavResponse &response, const char *ns, const char *local)
{
    const auto it = response.properties.constFind(propName(ns, local));
    return it == response.properties.constEnd() ? QString() : it->text.trimmed();
}

QString firstHref(const DavResponse &response, const char *ns, const char *local)
{
    const auto it = response.properties.constFind(propName(ns, local));
    return it == response.properties.constEnd() || it->hrefs.isEmpty() ? QString() : it->hrefs.first();
}

QUrl withSlash(QUrl url)
{
    QString path = url.path();
    if (!path.endsWith(u'/')) {
        url.setPath(path + u'/');
    }
    return url;
}

} // namespace

QString describe(const DavError &e)
{
    switch (e.code) {
    case DavErrorCode::None:
        return QStringLiteral("no error");
    case DavErrorCode::Unreachable:
        return QStringLiteral("the server cannot be reached (%1)").arg(e.detail);
    case DavErrorCode::Timeout:
        return QStringLiteral("the server did not answer in time");
    case DavErrorCode::TooSlow:
        return QStringLiteral("the server answered too slowly");
    case DavErrorCode::OtherOrigin:
        return QStringLiteral("the server points to another server, %1: nothing was sent there")
            .arg(e.detail);
    case DavErrorCode::NoBookHere:
        return QStringLiteral("there is no address book at this address");
    case DavErrorCode::TlsUntrusted:
        return QStringLiteral("the server's certificate is not trusted (%1)").arg(e.detail);
    case DavErrorCode::InsecureRefused:
        return QStringLiteral("plain http is used only for this computer's own addresses");
    case DavErrorCode::Unauthorized:
        return QStringLiteral("the user name or password is wrong");
    case DavErrorCode::Forbidden:
        return QStringLiteral("the server refuses access to the address book");
    case DavErrorCode::NotFound:
        return QStringLiteral("the address book is not on the server");
    case DavErrorCode::PreconditionFailed:
        return QStringLiteral("the card was changed on the server meanwhile");
    case DavErrorCode::TokenInvalid:
        return QStringLiteral("the server no longer knows the last sync");
    case DavErrorCode::TooLarge:
        return QStringLiteral("the server's answer is larger than 20 MiB");
    case DavErrorCode::Rejected:
        return QStringLiteral("the server refused a card (%1)").arg(e.detail);
    case DavErrorCode::BadResponse:
        return QStringLiteral("the server's answer cannot be read (%1)").arg(e.detail);
    case DavErrorCode::HttpStatus:
        return QStringLiteral("the server answered %1").arg(e.detail);
    case DavErrorCode::LocalFile:
    case DavErrorCode::StateUnreadable:
        return e.detail;
    }
    return e.detail;
}

struct DavClient::Connection {
    CURL *curl = nullptr;
    Connection()
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl = curl_easy_init();
    }
    ~Connection() { curl_easy_cleanup(curl); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

DavClient::DavClient(DavAccount account)
    : account_(std::move(account)), connection_(std::make_unique<Connection>())
{
}

DavClient::~DavClient() = default;

bool DavClient::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

QString DavClient::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https")  ? 443
                              : scheme == QLatin1String("http") ? 80
                                                                : -1);
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    return scheme + QStringLiteral("://") + host + u':' + QString::number(port);
}

namespace {

// The decoded path with its dot segments resolved; empty when one climbs above the root.
QString cleanPath(const QString &decoded)
{
    QStringList kept;
    const QStringList segments = decoded.split(u'/');
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const QString &segment = segments[i];
        if (segment == QLatin1String("..")) {
            if (kept.isEmpty())
                return {};
            kept.removeLast();
        } else if (segment != QLatin1String(".")) {
            kept.append(segment);
        }
    }
    return u'/' + kept.join(u'/');
}

// Only what a path segment may not hold is encoded, so the usual hrefs keep
// the server's own spelling.
QString encodedPath(const QString &decoded)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(decoded, "/!$&'()*+,;=:@"));
}

} // namespace

QString DavClient::bookPath(const QUrl &book)
{
    QString path = cleanPath(book.path(QUrl::FullyDecoded));
    if (!path.endsWith(u'/'))
        path += u'/';
    return encodedPath(path);
}

QString DavClient::memberHref(const QUrl &book, const QString &href)
{
    // Decoded before the dot segments are resolved, so "%2e%2e" climbs as ".." does.
    const QUrl given(href.trimmed(), QUrl::TolerantMode);
    if (!given.isValid() || href.trimmed().isEmpty())
        return {};
    const QUrl resolved = book.resolved(given);
    if (originOf(resolved) != originOf(book))
        return {};
    const QString path = cleanPath(resolved.path(QUrl::FullyDecoded));
    const QString home = cleanPath(book.path(QUrl::FullyDecoded));
    const QString folder = home.endsWith(u'/') ? home : home + u'/';
    if (path.isEmpty() || !path.startsWith(folder))
        return {};
    const QString name = path.mid(folder.size());
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    return encodedPath(path);
}

DavError DavClient::checkAddress(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return error(DavErrorCode::BadResponse, QStringLiteral("not a server address"));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && (account_.allowPlainHttp || isLoopbackHost(url.host())))
        return {};
    if (scheme == QLatin1String("http"))
        return error(DavErrorCode::InsecureRefused, url.host());
    return error(DavErrorCode::BadResponse, QStringLiteral("not an http or https address"));
}

DavResult<DavClient::Reply> DavClient::send(const QByteArray &method, const QUrl &url, const QByteArray &body,
                                            int depth, const QList<QPair<QByteArray, QByteArray>> &headers,
                                            const BodySink &sink)
{
    QUrl target = url;
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        auto result = sendOnce(method, target, body, depth, headers, sink);
        if (!result.ok() || !isRedirect(result.value.status))
            return result;
        target = result.value.url; // checked against the account's server before it is sent
    }
    return failed<Reply>(error(DavErrorCode::BadResponse, QStringLiteral("too many redirects")));
}

DavResult<DavClient::Reply> DavClient::sendOnce(const QByteArray &method, const QUrl &url,
                                                const QByteArray &body, int depth,
                                                const QList<QPair<QByteArray, QByteArray>> &headers,
                                                const BodySink &sink)
{
    if (DavError e = checkAddress(url))
        return failed<Reply>(e);
    // The password goes only where the user set the account up; https stays https.
    if (originOf(url) != originOf(account_.server))
        return failed<Reply>(error(DavErrorCode::OtherOrigin, originOf(url)));
    if (deadline_.hasExpired())
        return failed<Reply>(error(DavErrorCode::TooSlow, QStringLiteral("the sync took too long")));
    if (beforeSend_)
        beforeSend_(method, url);

    // What one transfer sees as it goes, for the callbacks.
    struct Transfer {
        DavClient *client = nullptr;
        const BodySink *sink = nullptr;
        int status = 0;
        QByteArray etag;
        QByteArray location;
        qint64 received = 0;
        QByteArray kept;
        bool tooLarge = false;
        bool sinkRefused = false;
    } t;
    t.client = this;
    t.sink = &sink;

    CURL *curl = connection_->curl;
    if (!curl)
        return failed<Reply>(error(DavErrorCode::Unreachable, QStringLiteral("no network library")));
    curl_easy_reset(curl);
    const QByteArray address =
        url.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // as the system is set up, not as the environment says
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // each hop is checked here first
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    if (method == "PROPFIND" || method == "REPORT" || method == "PUT" || method == "MKCOL" ||
        !body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    }
    // One deadline for the whole request: a byte now and then does not move it.
    // The sync's own deadline first: then the sync as a whole was too slow.
    const bool syncEndsFirst = !deadline_.isForever() && deadline_.remainingTime() < timeoutMs_;
    const long left = long(std::max<qint64>(syncEndsFirst ? deadline_.remainingTime() : timeoutMs_, 1));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, left);
    // A Content-Length over the limit ends it at once; any other answer as its bytes come.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(responseLimit_));

    curl_slist *lines = nullptr;
    const QByteArray credentials = (account_.user + u':' + account_.password).toUtf8().toBase64();
    QList<QByteArray> headerLines{"Authorization: Basic " + credentials,
                                  // Uncompressed: what arrives is what is counted.
                                  "Accept-Encoding: identity", "Expect:"};
    if (depth >= 0)
        headerLines.append("Depth: " + QByteArray::number(depth));
    if (!body.isEmpty() && method != "PUT")
        headerLines.append("Content-Type: application/xml; charset=utf-8");
    for (const auto &[name, value] : headers)
        headerLines.append(name + ": " + value);
    for (const QByteArray &line : headerLines)
        lines = curl_slist_append(lines, line.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);

    using Callback = size_t (*)(char *, size_t, size_t, void *);
    const Callback onHeader = [](char *data, size_t size, size_t count, void *user) -> size_t {
        auto &transfer = *static_cast<Transfer *>(user);
        const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new answer (after a 100 Continue, say): what came before is not its own.
            const QList<QByteArray> parts = line.split(' ');
            transfer.status = parts.size() > 1 ? parts[1].toInt() : 0;
            transfer.etag.clear();
            transfer.location.clear();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "etag")
                transfer.etag = line.mid(colon + 1).trimmed();
            else if (name == "location")
                transfer.location = line.mid(colon + 1).trimmed();
        }
        return size * count;
    };
    const Callback onBody = [](char *data, size_t size, size_t count, void *user) -> size_t {
        auto &transfer = *static_cast<Transfer *>(user);
        const qsizetype length = qsizetype(size * count);
        // Counted as it arrives, so an endless answer ends at the limit.
        transfer.received += length;
        if (transfer.received > transfer.client->responseLimit_) {
            transfer.tooLarge = true;
            return 0;
        }
        const bool success = transfer.status >= 200 && transfer.status < 300;
        if (success && *transfer.sink) {
            if (!(*transfer.sink)(QByteArray::fromRawData(data, length))) {
                transfer.sinkRefused = true;
                return 0;
            }
        } else if (!isRedirect(transfer.status) &&
                   transfer.kept.size() < (success ? transfer.client->responseLimit_ : errorBodyLimit)) {
            transfer.kept.append(data, length);
        }
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(lines);
    const QString detail = QString::fromUtf8(message[0] ? message : curl_easy_strerror(code));
    const bool answered = t.status != 0; // the headers came

    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return failed<Reply>(error(DavErrorCode::TooLarge, QString()));
    if (t.sinkRefused)
        return failed<Reply>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    switch (code) {
    case CURLE_OK:
        break;
    case CURLE_OPERATION_TIMEDOUT:
        return failed<Reply>(
            error(answered || syncEndsFirst ? DavErrorCode::TooSlow : DavErrorCode::Timeout, detail));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return failed<Reply>(error(DavErrorCode::TlsUntrusted, detail));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return failed<Reply>(error(DavErrorCode::BadResponse, detail));
    default:
        // No connection, or one closed mid-way: a body cut off is no answer.
        return failed<Reply>(error(DavErrorCode::Unreachable, detail));
    }

    DavResult<Reply> result;
    result.value.status = t.status;
    result.value.body = std::move(t.kept);
    result.value.etag = t.etag;
    result.value.url = url;
    if (isRedirect(t.status)) {
        const QUrl location(QString::fromUtf8(t.location), QUrl::StrictMode);
        if (t.location.isEmpty() || !location.isValid())
            return failed<Reply>(statusError(t.status, result.value.body, method));
        result.value.url = url.resolved(location);
        return result;
    }
    if (t.status < 200 || t.status >= 300)
        return failed<Reply>(statusError(t.status, result.value.body, method));
    return result;
}

DavResult<DavClient::MultistatusEnd>
DavClient::sendForMultistatus(const QByteArray &method, const QUrl &url, const QByteArray &body, int depth,
                              const std::function<void(DavResponse &&)> &onResponse)
{
    MultistatusReader reader(onResponse);
    auto reply =
        send(method, url, body, depth, {}, [&](const QByteArray &bytes) { return reader.feed(bytes); });
    if (!reply.ok())
        return failed<MultistatusEnd>(reply.error);
    if (!reader.finish())
        return failed<MultistatusEnd>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    return {{reader.syncToken(), reply.value.url}, {}};
}

DavResult<QUrl> DavClient::findPrincipal()
{
    const QByteArray body = propfindBody({{davNs, "current-user-principal"}, {davNs, "resourcetype"}});
    QList<QUrl> starts;
    const QUrl server = account_.server;
    const QUrl wellKnown = server.resolved(QUrl(QStringLiteral("/.well-known/carddav")));
    if (server.path().isEmpty() || server.path() == QLatin1String("/"))
        starts = {wellKnown, server};
    else
        starts = {server, wellKnown};

    DavError last;
    for (const QUrl &start : starts) {
        QString principal;
        auto reply = sendForMultistatus("PROPFIND", start, body, 0, [&](DavResponse &&response) {
            if (principal.isEmpty())
                principal = firstHref(response, davNs, "current-user-principal");
        });
        if (!reply.ok()) {
            const auto code = reply.error.code;
            if (code == DavErrorCode::NotFound || code == DavErrorCode::HttpStatus ||
                code == DavErrorCode::Forbidden || code == DavErrorCode::BadResponse) {
                last = reply.error;
                continue; // try the other start
            }
            return failed<QUrl>(reply.error);
        }
        if (!principal.isEmpty())
            return {reply.value.url.resolved(QUrl(principal)), {}};
        // A server without principals: the address itself is where the books are.
        return {reply.value.url, {}};
    }
    return failed<QUrl>(last);
}

DavResult<QUrl> DavClient::addressBookHome()
{
    auto principal = findPrincipal();
    if (!principal.ok())
        return principal;
    QString home;
    auto reply =
        sendForMultistatus("PROPFIND", principal.value, propfindBody({{cardNs, "addressbook-home-set"}}), 0,
                           [&](DavResponse &&response) {
                               if (home.isEmpty())
                                   home = firstHref(response, cardNs, "addressbook-home-set");
                           });
    if (!reply.ok())
        return failed<QUrl>(reply.error);
    if (!home.isEmpty())
        return {withSlash(reply.value.url.resolved(QUrl(home))), {}};
    return {withSlash(reply.value.url), {}};
}

DavResult<QList<AddressBook>> DavClient::discoverBooks()
{
    auto home = addressBookHome();
    if (!home.ok())
        return failed<QList<AddressBook>>(home.error);
    const QByteArray body =
        propfindBody({{davNs, "resourcetype"}, {davNs, "displayname"}, {davNs, "sync-token"}});
    QList<DavResponse> books;
    auto reply = sendForMultistatus("PROPFIND", home.value, body, 1, [&](DavResponse &&response) {
        if (isAddressBook(response))
            books.append(std::move(response));
    });
    if (!reply.ok())
        return failed<QList<AddressBook>>(reply.error);
    DavResult<QList<AddressBook>> result;
    QString elsewhere;
    for (const DavResponse &response : books) {
        AddressBook book;
        book.url = withSlash(reply.value.url.resolved(QUrl(response.href)));
        if (originOf(book.url) != originOf(account_.server)) {
            elsewhere = originOf(book.url); // never saved as this account's book
            continue;
        }
        book.displayName = propertyText(response, davNs, "displayname");
        book.syncToken = propertyText(response, davNs, "sync-token");
        result.value.append(book);
    }
    if (result.value.isEmpty() && !elsewhere.isEmpty())
        return failed<QList<AddressBook>>(error(DavErrorCode::OtherOrigin, elsewhere));
    return result;
}

DavResult<AddressBook> DavClient::readBook(const QUrl &bookUrl)
{
    const QByteArray body =
        propfindBody({{davNs, "resourcetype"}, {davNs, "displayname"}, {davNs, "sync-token"}});
    std::optional<DavResponse> first;
    auto reply = sendForMultistatus("PROPFIND", bookUrl, body, 0, [&](DavResponse &&response) {
        if (!first)
            first = std::move(response);
    });
    if (!reply.ok())
        return failed<AddressBook>(reply.error);
    if (!first)
        return failed<AddressBook>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    if (!isAddressBook(*first))
        return failed<AddressBook>(error(DavErrorCode::NotFound, QStringLiteral("not an address book")));
    AddressBook book;
    book.url = withSlash(reply.value.url);
    book.displayName = propertyText(*first, davNs, "displayname");
    book.syncToken = propertyText(*first, davNs, "sync-token");
    return {book, {}};
}

DavResult<AddressBook> DavClient::createBook(const QUrl &home, const QString &segment,
                                             const QString &displayName)
{
    const QUrl url =
        withSlash(withSlash(home).resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(segment)))));
    auto reply = send("MKCOL", url, mkcolAddressBookBody(displayName));
    if (!reply.ok())
        return failed<AddressBook>(reply.error);
    return readBook(url);
}

namespace {

// Each member once, by its normal href; the book itself and others left out.
class Members {
public:
    explicit Members(const QUrl &book) : book_(book), self_(DavClient::bookPath(book)) {}

    // The normal href of a card of the book seen for the first time; empty
    // for the book itself, a repeat, or one outside (counted).
    QString take(const QString &href)
    {
        const QUrl resolved = book_.resolved(QUrl(href.trimmed(), QUrl::TolerantMode));
        if (DavClient::bookPath(resolved) == self_ &&
            DavClient::originOf(resolved) == DavClient::originOf(book_))
            return {};
        const QString member = DavClient::memberHref(book_, href);
        if (member.isEmpty()) {
            ++outside;
            return {};
        }
        if (seen_.contains(member))
            return {};
        seen_.insert(member);
        return member;
    }
    int outside = 0;

private:
    QUrl book_;
    QString self_;
    QSet<QString> seen_;
};

} // namespace

DavResult<SyncDelta> DavClient::syncCollection(const QUrl &book, const QString &token)
{
    DavResult<SyncDelta> result;
    Members members(book);
    auto reply =
        sendForMultistatus("REPORT", book, syncCollectionBody(token), 1, [&](DavResponse &&response) {
            const QString href = members.take(response.href);
            if (href.isEmpty())
                return;
            if (response.status == 404 || response.status == 410) {
                result.value.removed.append(href);
                return;
            }
            const QString etag = propertyText(response, davNs, "getetag");
            if (!etag.isEmpty())
                result.value.changed.append(CardRef{href, etag});
        });
    if (!reply.ok())
        return failed<SyncDelta>(reply.error);
    result.value.token = reply.value.syncToken;
    result.value.outside = members.outside;
    return result;
}

DavResult<CardListing> DavClient::listCards(const QUrl &book)
{
    DavResult<CardListing> result;
    Members members(book);
    auto reply =
        sendForMultistatus("PROPFIND", book, propfindBody({{davNs, "getetag"}, {davNs, "resourcetype"}}), 1,
                           [&](DavResponse &&response) {
                               const QString etag = propertyText(response, davNs, "getetag");
                               if (etag.isEmpty())
                                   return;
                               const QString href = members.take(response.href);
                               if (!href.isEmpty())
                                   result.value.cards.append(CardRef{href, etag});
                           });
    if (!reply.ok())
        return failed<CardListing>(reply.error);
    result.value.outside = members.outside;
    return result;
}

namespace {

// One multiget. Cards with photos can make a batch's answer too large where each
// card alone is not: the batch is asked for again in halves, down to single cards.
// Only the cards asked for are kept, each once, as the answer is read.
DavError fetchBatch(DavClient &client, const QUrl &book, const QStringList &hrefs, QList<Card> &into)
{
    QSet<QString> wanted;
    for (const QString &href : hrefs)
        wanted.insert(DavClient::memberHref(book, href));
    const qsizetype before = into.size();
    auto reply =
        client.sendForMultistatus("REPORT", book, multigetBody(hrefs), 1, [&](DavResponse &&response) {
            const QString href = DavClient::memberHref(book, response.href);
            if (!wanted.remove(href))
                return; // not asked for, or already had
            const auto data = response.properties.constFind(propName(cardNs, "address-data"));
            if (data == response.properties.constEnd())
                return;
            Card card;
            card.href = href;
            card.etag = propertyText(response, davNs, "getetag");
            card.data = data->text.toUtf8();
            into.append(std::move(card));
        });
    if (!reply.ok() && reply.error.code == DavErrorCode::TooLarge) {
        into.resize(before);
        if (hrefs.size() == 1) {
            Card card;
            card.href = DavClient::memberHref(book, hrefs.first());
            card.tooLarge = true;
            into.append(std::move(card));
            return {};
        }
        const qsizetype half = hrefs.size() / 2;
        if (DavError e = fetchBatch(client, book, hrefs.first(half), into))
            return e;
        return fetchBatch(client, book, hrefs.mid(half), into);
    }
    return reply.error;
}

} // namespace

DavResult<QList<Card>> DavClient::fetchCards(const QUrl &book, const QStringList &hrefs)
{
    DavResult<QList<Card>> result;
    for (qsizetype start = 0; start < hrefs.size(); start += multigetBatch) {
        if (DavError e = fetchBatch(*this, book, hrefs.mid(start, multigetBatch), result.value))
            return failed<QList<Card>>(e);
    }
    return result;
}

namespace {

// A card's address below the book, or nothing for a href outside it.
std::optional<QUrl> cardUrl(const QUrl &book, const QString &href)
{
    const QString member = DavClient::memberHref(book, href);
    if (member.isEmpty())
        return std::nullopt;
    QUrl url = book;
    url.setQuery(QString());
    url.setFragment(QString());
    url.setPath(member, QUrl::StrictMode);
    return url;
}

DavError outsideTheBook(const QString &href)
{
    return error(DavErrorCode::BadResponse, QStringLiteral("%1 is outside the address book").arg(href));
}

} // namespace

DavResult<QString> DavClient::putCard(const QUrl &book, const QString &href, const QByteArray &vcard,
                                      const QString &ifMatch)
{
    const auto url = cardUrl(book, href);
    if (!url)
        return failed<QString>(outsideTheBook(href));
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/vcard; charset=utf-8"}};
    if (ifMatch.isEmpty())
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        headers.append(qMakePair(QByteArray("If-Match"), ifMatch.toUtf8()));
    auto reply = send("PUT", *url, vcard, -1, headers);
    if (!reply.ok())
        return failed<QString>(reply.error);
    if (!reply.value.etag.isEmpty())
        return {QString::fromUtf8(reply.value.etag), {}};
    // The server kept the ETag to itself: ask for it.
    QString etag;
    auto props = sendForMultistatus("PROPFIND", *url, propfindBody({{davNs, "getetag"}}), 0,
                                    [&](DavResponse &&response) {
                                        if (etag.isEmpty())
                                            etag = propertyText(response, davNs, "getetag");
                                    });
    if (!props.ok())
        return failed<QString>(props.error);
    return {etag, {}};
}

DavResult<bool> DavClient::deleteCard(const QUrl &book, const QString &href, const QString &ifMatch)
{
    const auto url = cardUrl(book, href);
    if (!url)
        return failed<bool>(outsideTheBook(href));
    auto reply = send("DELETE", *url, {}, -1, {{"If-Match", ifMatch.toUtf8()}});
    if (!reply.ok())
        return failed<bool>(reply.error);
    return {true, {}};
}

} // namespace gw::sync
