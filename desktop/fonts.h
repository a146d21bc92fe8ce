#pragma once
// Fonts by face, size, bold and underline. fontconfig maps "Arial" and
// "Courier New" to Liberation Sans and Liberation Mono; a request always
// resolves to some face, so a font is missing only when none is installed.

#include <QFont>
#include <QString>
#include <optional>

namespace gw {

std::optional<QFont> createFont(const QString &face, int pointSize, bool bold, bool underline);

} // namespace gw
