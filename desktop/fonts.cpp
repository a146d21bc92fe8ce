#include "desktop/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace gw {

std::optional<QFont> createFont(const QString &face, int pointSize, bool bold, bool underline)
{
    if (QFontDatabase::families().isEmpty())
        return std::nullopt;
    QFont font(face, pointSize, bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    return font;
}

} // namespace gw
