#pragma once
// The shop's search address for the gift ideas of both programs.

#include <QString>

namespace gw {

// Keywords of fewer than 3 characters search for "geschenk". The keywords
// travel percent-encoded as UTF-8 in one query value.
QString giftSearchAddress(const QString &keywords);

} // namespace gw
