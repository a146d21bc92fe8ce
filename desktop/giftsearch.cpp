#include "desktop/giftsearch.h"

#include "core/giftkeywords.h"
#include "desktop/buildsettings.h"

#include <QByteArray>

namespace gw {

QString giftSearchAddress(const QString &keywords)
{
    const QByteArray words = QByteArray::fromStdString(giftSearchWords(keywords.toUtf8().toStdString()));
    return QStringLiteral(GLADWICK_SHOP_ADDRESS) +
           QStringLiteral("/gp/search?ie=UTF8&camp=1638&creative=6742&index=aps&keywords=") +
           QString::fromLatin1(words.toPercentEncoding()) + QStringLiteral("&linkCode=ur2&tag=marlpit0k-21");
}

} // namespace gw
