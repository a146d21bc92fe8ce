#pragma once
// The one filter for addresses that come from the user's data and go to the
// browser: profile links of Gladwick's details panel and Reminder's contact window.

#include <QString>
#include <QUrl>

#include <optional>

namespace gw {

// An http or https address with a host, as the browser gets it; an address
// typed without a scheme ("www.example.org/anna") is taken as a web page.
// Nothing for anything else: "file:", "javascript:", a program's path, an
// address without a host.
std::optional<QUrl> browserAddress(const QString &typed);

} // namespace gw
