#include "sync/davxml.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace gw::sync {

namespace {

QString nameOf(const QXmlStreamReader &xml)
{
    return xml.namespaceUri().toString() + u'|' + xml.name().toString();
}

const QString davHref = QStringLiteral("DAV:|href");

// Reads the current element to its end; the reader stands on its end tag then.
DavProperty readProperty(QXmlStreamReader &xml)
{
    DavProperty property;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 1)
                property.childNames.append(nameOf(xml));
            if (nameOf(xml) == davHref) {
                const QString href = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                property.hrefs.append(href);
                property.text += href;
                continue; // readElementText consumed the end tag
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            property.text += xml.text();
        }
    }
    return property;
}

struct PropStat {
    int status = 0;
    QHash<QString, DavProperty> properties;
};

PropStat readPropStat(QXmlStreamReader &xml)
{
    PropStat propStat;
    while (xml.readNextStartElement()) {
        const QString name = nameOf(xml);
        if (name == QLatin1String("DAV:|status")) {
            propStat.status = parseStatusLine(xml.readElementText());
        } else if (name == QLatin1String("DAV:|prop")) {
            while (xml.readNextStartElement()) {
                const QString property = nameOf(xml);
                propStat.properties.insert(property, readProperty(xml));
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return propStat;
}

DavResponse readResponse(QXmlStreamReader &xml)
{
    DavResponse response;
    while (xml.readNextStartElement()) {
        const QString name = nameOf(xml);
        if (name == davHref) {
            response.href = xml.readElementText().trimmed();
        } else if (name == QLatin1String("DAV:|status")) {
            response.status = parseStatusLine(xml.readElementText());
        } else if (name == QLatin1String("DAV:|propstat")) {
            PropStat propStat = readPropStat(xml);
            if (propStat.status >= 200 && propStat.status < 300)
                response.properties.insert(propStat.properties);
        } else {
            xml.skipCurrentElement();
        }
    }
    return response;
}

} // namespace

QString propName(const char *ns, const char *local)
{
    return QString::fromLatin1(ns) + u'|' + QString::fromLatin1(local);
}

int parseStatusLine(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*HTTP/\\d(?:\\.\\d)?\\s+(\\d{3})"));
    const auto match = pattern.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

std::optional<Multistatus> parseMultistatus(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    Multistatus result;
    if (!xml.readNextStartElement() || nameOf(xml) != QLatin1String("DAV:|multistatus"))
        return std::nullopt;
    while (xml.readNextStartElement()) {
        const QString name = nameOf(xml);
        if (name == QLatin1String("DAV:|response"))
            result.responses.append(readResponse(xml));
        else if (name == QLatin1String("DAV:|sync-token"))
            result.syncToken = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    if (xml.hasError())
        return std::nullopt;
    return result;
}

bool errorBodyNames(const QByteArray &body, const QString &name)
{
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || nameOf(xml) != QLatin1String("DAV:|error"))
        return false;
    while (xml.readNextStartElement()) {
        if (nameOf(xml) == name)
            return true;
        xml.skipCurrentElement();
    }
    return false;
}

namespace {

struct BodyWriter {
    QByteArray bytes;
    QXmlStreamWriter xml{&bytes};

    explicit BodyWriter(const char *ns, const char *root)
    {
        xml.writeStartDocument();
        xml.writeNamespace(QString::fromLatin1(davNs), QStringLiteral("d"));
        xml.writeNamespace(QString::fromLatin1(cardNs), QStringLiteral("c"));
        xml.writeStartElement(QString::fromLatin1(ns), QString::fromLatin1(root));
    }
    QByteArray finish()
    {
        xml.writeEndDocument();
        return bytes;
    }
};

} // namespace

QByteArray propfindBody(const QList<QPair<const char *, const char *>> &properties)
{
    BodyWriter w(davNs, "propfind");
    w.xml.writeStartElement(QString::fromLatin1(davNs), QStringLiteral("prop"));
    for (const auto &[ns, local] : properties)
        w.xml.writeEmptyElement(QString::fromLatin1(ns), QString::fromLatin1(local));
    return w.finish();
}

QByteArray syncCollectionBody(const QString &token)
{
    BodyWriter w(davNs, "sync-collection");
    const QString d = QString::fromLatin1(davNs);
    w.xml.writeTextElement(d, QStringLiteral("sync-token"), token);
    w.xml.writeTextElement(d, QStringLiteral("sync-level"), QStringLiteral("1"));
    w.xml.writeStartElement(d, QStringLiteral("prop"));
    w.xml.writeEmptyElement(d, QStringLiteral("getetag"));
    return w.finish();
}

QByteArray multigetBody(const QStringList &hrefs)
{
    BodyWriter w(cardNs, "addressbook-multiget");
    const QString d = QString::fromLatin1(davNs);
    w.xml.writeStartElement(d, QStringLiteral("prop"));
    w.xml.writeEmptyElement(d, QStringLiteral("getetag"));
    w.xml.writeEmptyElement(QString::fromLatin1(cardNs), QStringLiteral("address-data"));
    w.xml.writeEndElement();
    for (const QString &href : hrefs)
        w.xml.writeTextElement(d, QStringLiteral("href"), href);
    return w.finish();
}

QByteArray mkcolAddressBookBody(const QString &displayName)
{
    BodyWriter w(davNs, "mkcol");
    const QString d = QString::fromLatin1(davNs);
    w.xml.writeStartElement(d, QStringLiteral("set"));
    w.xml.writeStartElement(d, QStringLiteral("prop"));
    w.xml.writeStartElement(d, QStringLiteral("resourcetype"));
    w.xml.writeEmptyElement(d, QStringLiteral("collection"));
    w.xml.writeEmptyElement(QString::fromLatin1(cardNs), QStringLiteral("addressbook"));
    w.xml.writeEndElement();
    w.xml.writeTextElement(d, QStringLiteral("displayname"), displayName);
    return w.finish();
}

} // namespace gw::sync
