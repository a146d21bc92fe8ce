#pragma once
// Per-user locations: the settings base folder stands where Windows has
// %APPDATA%, the documents folder where it has CSIDL_PERSONAL.

#include <QString>

namespace gw {

inline constexpr const char *programVersion = "1.3";

// $XDG_CONFIG_HOME, else $HOME/.config (no trailing "/").
QString settingsBaseFolder();
// Base + "/Corvane/Gladwick/v.1.3".
QString settingsFolder();
QString settingsFilePath();

// The user's documents folder (xdg-user-dirs, else $HOME/Documents), created
// when missing, always ending in "/"; empty when the system cannot name one.
QString documentsFolder();
// documentsFolder() + "Corvane/Gladwick/v.1.3" (relative when it is empty).
QString listFolder(const QString &documents);

} // namespace gw
