#include "desktop/weblinks.h"

#include <QRegularExpression>

namespace gw {

namespace {

// "name:" at the start names a scheme unless what follows is a port ("host:8080/…").
bool namesScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9]+(/|$))"));
    return scheme.match(text).hasMatch();
}

} // namespace

std::optional<QUrl> browserAddress(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Without a scheme it is a web page, as the Windows shell takes it, asked for over TLS.
    const bool typedScheme = namesScheme(text);
    QUrl url = typedScheme ? QUrl(text, QUrl::StrictMode) : QUrl::fromUserInput(text);
    if (!typedScheme && url.scheme() == u"http")
        url.setScheme(QStringLiteral("https"));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace gw
