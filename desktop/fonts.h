#pragma once
// Fonts by face, size, bold and underline. fontconfig maps "Arial" and
// "Courier New" to Liberation Sans and Liberation Mono; a request always
// resolves to some face, so a font is missing only when none is installed.

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace gw {

std::optional<QFont> createFont(const QString &face, int pointSize, bool bold, bool underline);

// Asks fontconfig which installed family its rules give for each face and
// keeps the answer for createFont. For a face that is not installed under its
// own name Qt asks the same, the long way, on the main thread at the first
// text in it; this may run on any thread, before the application exists.
void resolveFontFaces(const QStringList &faces);

} // namespace gw
