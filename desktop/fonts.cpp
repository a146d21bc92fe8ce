#include "desktop/fonts.h"

#include <QByteArray>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace gw {

namespace {

std::mutex resolvedMutex;
std::map<QString, QString> resolvedFaces;

// fontconfig's first choice for a face, asked as Qt asks for its fallbacks.
QString fontconfigFamily(const QString &face)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return {};
    const QByteArray name = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString family;
    FcChar8 *value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char *>(value));
    if (match)
        FcPatternDestroy(match);
    return family;
}

} // namespace

void resolveFontFaces(const QStringList &faces)
{
    for (const QString &face : faces) {
        const QString family = fontconfigFamily(face);
        const std::lock_guard lock(resolvedMutex);
        resolvedFaces[face] = family;
    }
}

std::optional<QFont> createFont(const QString &face, int pointSize, bool bold, bool underline)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.isEmpty())
        return std::nullopt;
    QString family = face;
    {
        const std::lock_guard lock(resolvedMutex);
        // Only a family Qt lists: for any other Qt's own search picks the face.
        if (const auto found = resolvedFaces.find(face);
            found != resolvedFaces.end() && installed.contains(found->second, Qt::CaseInsensitive))
            family = found->second;
    }
    QFont font(family, pointSize, bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    return font;
}

} // namespace gw
