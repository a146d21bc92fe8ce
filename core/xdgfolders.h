#pragma once
// The per-user folders as the desktop side finds them (XDG base folders and
// ~/.config/user-dirs.dirs), without Qt, for the command line: the same
// environment gives the same folders as desktop/userfolders.

#include <functional>
#include <string>

namespace gw {

// Reads an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char *(const char *name)>;
EnvironmentLookup processEnvironment();

// A path with "." and ".." resolved, doubled and trailing "/" dropped.
std::string cleanPath(const std::string &path);

// $HOME, else "/".
std::string homeFolder(const EnvironmentLookup &env);
// $XDG_CONFIG_HOME when absolute, else home + "/.config" (no trailing "/").
std::string settingsBaseFolder(const EnvironmentLookup &env);
// XDG_DOCUMENTS_DIR of user-dirs.dirs when it is "$HOME/..." or absolute
// (any other value: home), else home + "/Documents"; ending in "/". Nothing
// is created. The desktop side uses it too.
std::string documentsFolder(const EnvironmentLookup &env);

} // namespace gw
