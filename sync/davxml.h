#pragma once
// Reading WebDAV multistatus bodies (RFC 4918) and writing the few request
// bodies CardDAV needs. Property names are "namespace|local".

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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
