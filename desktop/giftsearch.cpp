#include "desktop/giftsearch.h"

#include "desktop/buildsettings.h"

#include <QUrl>

namespace gw {

QString giftSearchAddress(const QString &keywords)
{
    // Characters, not UTF-16 units: a sign outside the BMP is one character.
    const QString words = keywords.toUcs4().size() >= 3 ? keywords : QStringLiteral("geschenk");
    return QStringLiteral(GLADWICK_SHOP_ADDRESS) +
           QStringLiteral("/gp/search?ie=UTF8&camp=1638&creative=6742&index=aps&keywords=") +
           QString::fromLatin1(QUrl::toPercentEncoding(words)) +
           QStringLiteral("&linkCode=ur2&tag=marlpit0k-21");
}

} // namespace gw
