#include "sync/davclient.h"

#include "sync/davxml.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace gw::sync {

namespace {

constexpr int maxRedirects = 5;
constexpr int multigetBatch = 100;

DavError error(DavErrorCode code, QString detail, int status = 0)
{
    return DavError{code, status, std::move(detail)};
}

DavError statusError(int status, const QByteArray &body)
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
        return error(DavErrorCode::PreconditionFailed, detail, status);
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
        return e.detail;
    }
    return e.detail;
}

DavClient::DavClient(DavAccount account)
    : account_(std::move(account)), network_(std::make_unique<QNetworkAccessManager>())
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

QString DavClient::normalHref(const QUrl &book, const QString &href)
{
    const QUrl resolved = book.resolved(QUrl(href, QUrl::TolerantMode));
    return resolved.path(QUrl::FullyEncoded);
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
                                            int depth, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QUrl target = url;
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        auto result = sendOnce(method, target, body, depth, headers);
        if (!result.ok() || !isRedirect(result.value.status))
            return result;
        const QUrl next = result.value.url;
        // Never from https down to plain http.
        if (target.scheme().toLower() == QLatin1String("https") &&
            next.scheme().toLower() != QLatin1String("https"))
            return failed<Reply>(error(DavErrorCode::InsecureRefused, next.host()));
        target = next;
    }
    return failed<Reply>(error(DavErrorCode::BadResponse, QStringLiteral("too many redirects")));
}

DavResult<DavClient::Reply> DavClient::sendOnce(const QByteArray &method, const QUrl &url,
                                                const QByteArray &body, int depth,
                                                const QList<QPair<QByteArray, QByteArray>> &headers)
{
    if (DavError e = checkAddress(url))
        return failed<Reply>(e);
    if (beforeSend_)
        beforeSend_(method, url);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(timeoutMs_);
    const QByteArray credentials = (account_.user + u':' + account_.password).toUtf8().toBase64();
    request.setRawHeader("Authorization", "Basic " + credentials);
    if (depth >= 0)
        request.setRawHeader("Depth", QByteArray::number(depth));
    if (!body.isEmpty() && method != "PUT")
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/xml; charset=utf-8"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = network_->sendCustomRequest(request, method, body);
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (received > responseLimit_ || total > responseLimit_) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    std::unique_ptr<QNetworkReply> owned(reply);

    if (tooLarge)
        return failed<Reply>(error(DavErrorCode::TooLarge, QString()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        const auto code = reply->error();
        const QString detail = reply->errorString();
        if (code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError)
            return failed<Reply>(error(DavErrorCode::Timeout, detail));
        if (code == QNetworkReply::SslHandshakeFailedError)
            return failed<Reply>(error(DavErrorCode::TlsUntrusted, detail));
        return failed<Reply>(error(DavErrorCode::Unreachable, detail));
    }

    DavResult<Reply> result;
    result.value.status = status;
    result.value.body = reply->readAll();
    if (result.value.body.size() > responseLimit_)
        return failed<Reply>(error(DavErrorCode::TooLarge, QString()));
    result.value.etag = reply->rawHeader("ETag");
    result.value.url = url;
    if (isRedirect(status)) {
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (!location.isValid() || location.isEmpty())
            return failed<Reply>(statusError(status, result.value.body));
        result.value.url = url.resolved(location);
        return result;
    }
    if (status < 200 || status >= 300)
        return failed<Reply>(statusError(status, result.value.body));
    return result;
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
        auto reply = send("PROPFIND", start, body, 0);
        if (!reply.ok()) {
            const auto code = reply.error.code;
            if (code == DavErrorCode::NotFound || code == DavErrorCode::HttpStatus ||
                code == DavErrorCode::Forbidden || code == DavErrorCode::BadResponse) {
                last = reply.error;
                continue; // try the other start
            }
            return failed<QUrl>(reply.error);
        }
        const auto status = parseMultistatus(reply.value.body);
        if (!status) {
            last = error(DavErrorCode::BadResponse, QStringLiteral("no multistatus"));
            continue;
        }
        for (const DavResponse &response : status->responses) {
            const QString principal = firstHref(response, davNs, "current-user-principal");
            if (!principal.isEmpty())
                return {reply.value.url.resolved(QUrl(principal)), {}};
        }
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
    auto reply = send("PROPFIND", principal.value, propfindBody({{cardNs, "addressbook-home-set"}}), 0);
    if (!reply.ok())
        return failed<QUrl>(reply.error);
    const auto status = parseMultistatus(reply.value.body);
    if (!status)
        return failed<QUrl>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    for (const DavResponse &response : status->responses) {
        const QString home = firstHref(response, cardNs, "addressbook-home-set");
        if (!home.isEmpty())
            return {withSlash(reply.value.url.resolved(QUrl(home))), {}};
    }
    return {withSlash(reply.value.url), {}};
}

DavResult<QList<AddressBook>> DavClient::discoverBooks()
{
    auto home = addressBookHome();
    if (!home.ok())
        return failed<QList<AddressBook>>(home.error);
    const QByteArray body =
        propfindBody({{davNs, "resourcetype"}, {davNs, "displayname"}, {davNs, "sync-token"}});
    auto reply = send("PROPFIND", home.value, body, 1);
    if (!reply.ok())
        return failed<QList<AddressBook>>(reply.error);
    const auto status = parseMultistatus(reply.value.body);
    if (!status)
        return failed<QList<AddressBook>>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    DavResult<QList<AddressBook>> result;
    for (const DavResponse &response : status->responses) {
        if (!isAddressBook(response))
            continue;
        AddressBook book;
        book.url = withSlash(reply.value.url.resolved(QUrl(response.href)));
        book.displayName = propertyText(response, davNs, "displayname");
        book.syncToken = propertyText(response, davNs, "sync-token");
        result.value.append(book);
    }
    return result;
}

DavResult<AddressBook> DavClient::readBook(const QUrl &bookUrl)
{
    const QByteArray body =
        propfindBody({{davNs, "resourcetype"}, {davNs, "displayname"}, {davNs, "sync-token"}});
    auto reply = send("PROPFIND", bookUrl, body, 0);
    if (!reply.ok())
        return failed<AddressBook>(reply.error);
    const auto status = parseMultistatus(reply.value.body);
    if (!status || status->responses.isEmpty())
        return failed<AddressBook>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    const DavResponse &response = status->responses.first();
    if (!isAddressBook(response))
        return failed<AddressBook>(error(DavErrorCode::NotFound, QStringLiteral("not an address book")));
    AddressBook book;
    book.url = withSlash(reply.value.url);
    book.displayName = propertyText(response, davNs, "displayname");
    book.syncToken = propertyText(response, davNs, "sync-token");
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

DavResult<SyncDelta> DavClient::syncCollection(const QUrl &book, const QString &token)
{
    auto reply = send("REPORT", book, syncCollectionBody(token), 1);
    if (!reply.ok())
        return failed<SyncDelta>(reply.error);
    const auto status = parseMultistatus(reply.value.body);
    if (!status)
        return failed<SyncDelta>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    DavResult<SyncDelta> result;
    result.value.token = status->syncToken;
    const QString self = normalHref(book, book.path(QUrl::FullyEncoded));
    for (const DavResponse &response : status->responses) {
        const QString href = normalHref(book, response.href);
        if (href == self)
            continue;
        if (response.status == 404 || response.status == 410) {
            result.value.removed.append(href);
            continue;
        }
        const QString etag = propertyText(response, davNs, "getetag");
        if (!etag.isEmpty())
            result.value.changed.append(CardRef{href, etag});
    }
    return result;
}

DavResult<QList<CardRef>> DavClient::listCards(const QUrl &book)
{
    auto reply = send("PROPFIND", book, propfindBody({{davNs, "getetag"}, {davNs, "resourcetype"}}), 1);
    if (!reply.ok())
        return failed<QList<CardRef>>(reply.error);
    const auto status = parseMultistatus(reply.value.body);
    if (!status)
        return failed<QList<CardRef>>(error(DavErrorCode::BadResponse, QStringLiteral("no multistatus")));
    DavResult<QList<CardRef>> result;
    const QString self = normalHref(book, book.path(QUrl::FullyEncoded));
    for (const DavResponse &response : status->responses) {
        const QString href = normalHref(book, response.href);
        const QString etag = propertyText(response, davNs, "getetag");
        if (href == self || etag.isEmpty())
            continue;
        result.value.append(CardRef{href, etag});
    }
    return result;
}

namespace {

// One multiget. Cards with photos can make a batch's answer too large where each
// card alone is not: the batch is asked for again in halves, down to single cards.
DavError fetchBatch(DavClient &client, const QUrl &book, const QStringList &hrefs, QList<Card> &into)
{
    auto reply = client.send("REPORT", book, multigetBody(hrefs), 1);
    if (!reply.ok() && reply.error.code == DavErrorCode::TooLarge) {
        if (hrefs.size() == 1) {
            Card card;
            card.href = DavClient::normalHref(book, hrefs.first());
            card.tooLarge = true;
            into.append(std::move(card));
            return {};
        }
        const qsizetype half = hrefs.size() / 2;
        if (DavError e = fetchBatch(client, book, hrefs.first(half), into))
            return e;
        return fetchBatch(client, book, hrefs.mid(half), into);
    }
    if (!reply.ok())
        return reply.error;
    const auto status = parseMultistatus(reply.value.body);
    if (!status)
        return error(DavErrorCode::BadResponse, QStringLiteral("no multistatus"));
    for (const DavResponse &response : status->responses) {
        const auto data = response.properties.constFind(propName(cardNs, "address-data"));
        if (data == response.properties.constEnd())
            continue;
        Card card;
        card.href = DavClient::normalHref(book, response.href);
        card.etag = propertyText(response, davNs, "getetag");
        card.data = data->text.toUtf8();
        into.append(std::move(card));
    }
    return {};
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

DavResult<QString> DavClient::putCard(const QUrl &book, const QString &href, const QByteArray &vcard,
                                      const QString &ifMatch)
{
    const QUrl url = book.resolved(QUrl(href, QUrl::TolerantMode));
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/vcard; charset=utf-8"}};
    if (ifMatch.isEmpty())
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        headers.append(qMakePair(QByteArray("If-Match"), ifMatch.toUtf8()));
    auto reply = send("PUT", url, vcard, -1, headers);
    if (!reply.ok())
        return failed<QString>(reply.error);
    if (!reply.value.etag.isEmpty())
        return {QString::fromUtf8(reply.value.etag), {}};
    // The server kept the ETag to itself: ask for it.
    auto props = send("PROPFIND", url, propfindBody({{davNs, "getetag"}}), 0);
    if (!props.ok())
        return failed<QString>(props.error);
    const auto status = parseMultistatus(props.value.body);
    if (status && !status->responses.isEmpty())
        return {propertyText(status->responses.first(), davNs, "getetag"), {}};
    return {QString(), {}};
}

DavResult<bool> DavClient::deleteCard(const QUrl &book, const QString &href, const QString &ifMatch)
{
    const QUrl url = book.resolved(QUrl(href, QUrl::TolerantMode));
    auto reply = send("DELETE", url, {}, -1, {{"If-Match", ifMatch.toUtf8()}});
    if (!reply.ok())
        return failed<bool>(reply.error);
    return {true, {}};
}

} // namespace gw::sync
