#pragma once
// The date inputs keep only their digits; PCRE2 does the replacement.

#include <QString>

namespace gw {

// Every character that is not one of the digits 0 to 9 removed.
QString stripNonDigits(const QString &text);

} // namespace gw
