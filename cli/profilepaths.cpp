#include "cli/profilepaths.h"

#include "core/profile.h"

namespace gw::cli {

ProfilePaths profilePaths(const EnvironmentLookup &env)
{
    const std::string documents = documentsFolder(env);
    const ProfileLayout profile{settingsBaseFolder(env), documents, documents};
    return {profile.settingsFile(), profile.listFile()};
}

} // namespace gw::cli
