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

} // namespace

MultistatusReader::MultistatusReader(OnResponse onResponse) : onResponse_(std::move(onResponse)) {}

bool MultistatusReader::feed(const QByteArray &bytes)
{
    if (failed_)
        return false;
    xml_.addData(bytes);
    while (!failed_) {
        switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
            start();
            break;
        case QXmlStreamReader::EndElement:
            end();
            break;
        case QXmlStreamReader::Characters:
            characters();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            failed_ = true; // no server of ours declares entities
            break;
        case QXmlStreamReader::EndDocument:
            return true;
        case QXmlStreamReader::Invalid:
            // Premature: the rest has not come yet.
            failed_ = xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError &&
                      xml_.error() != QXmlStreamReader::NoError;
            return !failed_;
        default:
            break;
        }
    }
    return false;
}

void MultistatusReader::start()
{
    if (open_.size() >= static_cast<std::size_t>(depthLimit)) {
        failed_ = true;
        return;
    }
    const QString name = nameOf(xml_);
    auto is = [&](const char *local) { return name == propName(davNs, local); };
    Role role = Role::Ignored;
    if (open_.empty()) {
        if (!is("multistatus")) {
            failed_ = true;
            return;
        }
        role = Role::Root;
    } else {
        switch (open_.back()) {
        case Role::Root:
            role = is("response") ? Role::Response : is("sync-token") ? Role::SyncToken : Role::Ignored;
            break;
        case Role::Response:
            role = is("href")       ? Role::ResponseHref
                   : is("status")   ? Role::ResponseStatus
                   : is("propstat") ? Role::PropStat
                                    : Role::Ignored;
            if (role == Role::PropStat) {
                propStatStatus_ = 0;
                propStatProperties_.clear();
            }
            break;
        case Role::PropStat:
            role = is("status") ? Role::PropStatStatus : is("prop") ? Role::Prop : Role::Ignored;
            break;
        case Role::Prop:
            role = Role::Property;
            propertyName_ = name;
            property_ = {};
            break;
        case Role::Property:
        case Role::InProperty:
            if (open_.back() == Role::Property)
                property_.childNames.append(name);
            role = name == davHref ? Role::Href : Role::InProperty;
            break;
        case Role::Href:
        case Role::InHref:
            role = Role::InHref;
            break;
        default:
            role = Role::Ignored;
            break;
        }
    }
    if (role == Role::ResponseHref || role == Role::ResponseStatus || role == Role::SyncToken ||
        role == Role::PropStatStatus || role == Role::Href)
        text_.clear();
    open_.push_back(role);
}

void MultistatusReader::end()
{
    if (open_.empty()) {
        failed_ = true;
        return;
    }
    const Role role = open_.back();
    open_.pop_back();
    switch (role) {
    case Role::Root:
        done_ = true;
        return;
    case Role::Response:
        if (onResponse_)
            onResponse_(std::move(response_));
        response_ = {};
        return;
    case Role::ResponseHref:
        response_.href = text_.trimmed();
        break;
    case Role::ResponseStatus:
        response_.status = parseStatusLine(text_);
        break;
    case Role::SyncToken:
        syncToken_ = text_.trimmed();
        break;
    case Role::PropStat:
        if (propStatStatus_ >= 200 && propStatStatus_ < 300)
            response_.properties.insert(propStatProperties_);
        propStatProperties_.clear();
        return;
    case Role::PropStatStatus:
        propStatStatus_ = parseStatusLine(text_);
        break;
    case Role::Property:
        propStatProperties_.insert(propertyName_, std::move(property_));
        property_ = {};
        return;
    case Role::Href: {
        const QString href = text_.trimmed();
        property_.hrefs.append(href);
        property_.text += href;
        break;
    }
    default:
        return;
    }
    text_.clear();
}

void MultistatusReader::characters()
{
    if (open_.empty())
        return;
    switch (open_.back()) {
    case Role::Property:
    case Role::InProperty:
        property_.text += xml_.text();
        break;
    case Role::ResponseHref:
    case Role::ResponseStatus:
    case Role::SyncToken:
    case Role::PropStatStatus:
    case Role::Href:
    case Role::InHref:
        text_ += xml_.text();
        break;
    default:
        break;
    }
}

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
    Multistatus result;
    MultistatusReader reader([&](DavResponse &&response) { result.responses.append(std::move(response)); });
    if (!reader.feed(body) || !reader.finish())
        return std::nullopt;
    result.syncToken = reader.syncToken();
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
