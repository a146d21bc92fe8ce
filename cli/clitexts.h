#pragma once
// The command line's texts from the language table.

#include "core/language.h"

#include <string>

namespace gw::cli {

struct UpcomingMessages {
    std::string noSettings;         // %1 the settings file
    std::string settingsUnreadable; // %1 the settings file
    std::string noList;             // %1 the list file
    std::string listUnreadable;     // %1 the list file
};
UpcomingMessages upcomingMessages(const LanguageTable &language);

} // namespace gw::cli
