#pragma once
// Per-user locations: the settings base folder stands where Windows has
// %APPDATA%, the documents folder where it has CSIDL_PERSONAL. The folders
// below them come from the profile layout (core/profile.h).

#include "core/profile.h"

#include <QString>
#include <string>
#include <string_view>

namespace gw {

// Paths cross between Qt and the byte paths of core in one encoding only.
std::string pathBytes(const QString &path); // QFile::encodeName
QString pathText(std::string_view bytes);   // QFile::decodeName

// $XDG_CONFIG_HOME, else $HOME/.config (no trailing "/").
QString settingsBaseFolder();

// The user's documents folder (xdg-user-dirs, else $HOME/Documents), created
// when missing, always ending in "/"; empty when the system cannot name one.
QString documentsFolder();

// This user's profile: settings below settingsBaseFolder(), the list below
// documentsFolder(), or below listFallback (ending in "/", or empty for the
// current folder) when the system names no documents folder.
ProfileLayout resolveProfile(const std::string &listFallback);

} // namespace gw
