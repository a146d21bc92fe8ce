#pragma once
// Stored texts are bytes; widgets hold QString. Conversion happens only at
// the widget boundary, so untouched fields go back to the files byte for byte.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace gw {

inline QString toQt(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Bytes read through Qt, for the byte-based rules of core.
inline std::string_view byteView(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The list file has no escaping: a typed or pasted line break becomes a blank
// and zero bytes are dropped, so no stored field can break the file.
std::string toStored(const QString &text);

} // namespace gw
