#include "cli/profilepaths.h"

namespace gw::cli {

namespace {
// The folder of this data layout below the settings and the documents folder.
constexpr const char *layoutFolder = "Corvane/Gladwick/v.1.3";
} // namespace

ProfilePaths profilePaths(const EnvironmentLookup &env)
{
    return {settingsBaseFolder(env) + "/" + layoutFolder + "/config.txt",
            documentsFolder(env) + layoutFolder + "/list.txt"};
}

} // namespace gw::cli
