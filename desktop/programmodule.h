#pragma once
// Modules of the program folder (the picture codecs, the sound output) that
// a program opens on first use, so that their libraries stay out of its
// start.

#include <QString>

namespace gw {

// name in modules/ of the program folder: the running program's folder, or
// the folder above it for a program in data/ (Reminder).
QString programModulePath(const char *name);

// The function symbol of the module at path, which stays open for good; null
// when it cannot be opened, and a warning says why, starting with consequence.
void *openModuleFunction(const QString &path, const char *symbol, const char *consequence);

} // namespace gw
