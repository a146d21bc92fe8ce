#pragma once
// Character sets of outside text brought to UTF-8, the list file's encoding.

#include <string>
#include <string_view>

namespace gw::vcard {

bool isValidUtf8(std::string_view bytes);

// Bytes in the named character set (any case; empty = not named) as UTF-8.
// Text that is not what it claims, or an unknown set, is read as Windows-1252,
// which every byte is, so nothing is ever dropped.
std::string toUtf8(std::string_view bytes, std::string_view charset);

// The editor's rule for every stored text: a line break (CR, LF, CR LF, U+2028,
// U+2029) becomes a blank and zero bytes are dropped.
std::string singleLine(std::string_view text);

} // namespace gw::vcard
