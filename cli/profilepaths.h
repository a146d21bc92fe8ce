#pragma once
// Where the settings and the list of this user are.

#include "core/xdgfolders.h"

#include <string>

namespace gw::cli {

struct ProfilePaths {
    std::string settingsFile;
    std::string listFile;
};

ProfilePaths profilePaths(const EnvironmentLookup &env);

} // namespace gw::cli
