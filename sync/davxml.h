#pragma once
// Reading WebDAV multistatus bodies (RFC 4918) and writing the few request
// bodies CardDAV needs. Property names are "namespace|local".

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>
#include <optional>
#include <vector>

namespace gw::sync {

inline constexpr char davNs[] = "DAV:";
inline constexpr char cardNs[] = "urn:ietf:params:xml:ns:carddav";

struct DavProperty {
    QString text;           // the text of the element and its descendants
    QStringList hrefs;      // DAV:href children, in order
    QStringList childNames; // names of the child elements ("namespace|local")
};

struct DavResponse {
    QString href;
    int status = 0;                         // the response's own status, 0 when it has propstats
    QHash<QString, DavProperty> properties; // only properties with a 2xx propstat
};

struct Multistatus {
    QList<DavResponse> responses;
    QString syncToken; // the top-level token of a sync-collection report
};

// Reads a multistatus as its bytes arrive and hands each response on once it
// is complete, so that an answer is never held whole. A document type
// declaration or elements nested deeper than any server's end the reading.
class MultistatusReader {
public:
    using OnResponse = std::function<void(DavResponse &&)>;
    explicit MultistatusReader(OnResponse onResponse);

    // False once the bytes cannot be a multistatus: the rest need not come.
    bool feed(const QByteArray &bytes);
    // After the last bytes: was it one whole multistatus?
    bool finish() const { return !failed_ && done_; }
    const QString &syncToken() const { return syncToken_; }

    static constexpr qsizetype depthLimit = 64;

private:
    enum class Role {
        Root,
        Response,
        ResponseHref,
        ResponseStatus,
        SyncToken,
        PropStat,
        PropStatStatus,
        Prop,
        Property,
        InProperty,
        Href,
        InHref,
        Ignored
    };
    void start();
    void end();
    void characters();

    QXmlStreamReader xml_;
    OnResponse onResponse_;
    std::vector<Role> open_;
    DavResponse response_;
    int propStatStatus_ = 0;
    QHash<QString, DavProperty> propStatProperties_;
    QString propertyName_;
    DavProperty property_;
    QString text_;
    QString syncToken_;
    bool failed_ = false;
    bool done_ = false;
};

// Nothing when the body is not a well-formed multistatus.
std::optional<Multistatus> parseMultistatus(const QByteArray &body);
// Does a DAV:error body name this precondition (e.g. "DAV:|valid-sync-token")?
bool errorBodyNames(const QByteArray &body, const QString &name);
// The status code of an "HTTP/1.1 404 Not Found" line; 0 when unreadable.
int parseStatusLine(const QString &line);

QString propName(const char *ns, const char *local);

// <propfind> asking for the named properties.
QByteArray propfindBody(const QList<QPair<const char *, const char *>> &properties);
QByteArray syncCollectionBody(const QString &token);
QByteArray multigetBody(const QStringList &hrefs);
QByteArray mkcolAddressBookBody(const QString &displayName);

} // namespace gw::sync
