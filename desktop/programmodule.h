#pragma once
// Modules of the program folder (the picture codecs, the sound output) that
// a program opens on first use, so that their libraries stay out of its
// start.

#include <QString>

#include <mutex>

namespace gw {

// name in modules/ of the program folder: the running program's folder, or
// the folder above it for a program in data/ (Reminder).
QString programModulePath(const char *name);

// The function symbol of the module at path, which stays open for good; null
// when it cannot be opened, and a warning says why, starting with consequence.
void *openModuleFunction(const QString &path, const char *symbol, const char *consequence);

// The function of one module, opened on first use and then kept; a module
// that cannot be opened is not tried again until its path is set anew. Safe
// to use from any thread.
class ModuleFunction {
public:
    ModuleFunction(const char *name, const char *symbol, const char *consequence);
    ModuleFunction(const ModuleFunction &) = delete;
    ModuleFunction &operator=(const ModuleFunction &) = delete;

    void *get(); // null when the module cannot be opened
    // Another path (empty: the program folder's); the next get() opens it.
    void setPath(const QString &path);
    // A function linked into the program, used in the module's place.
    void setLinked(void *function);

private:
    std::mutex mutex_;
    const char *name_;
    const char *symbol_;
    const char *consequence_;
    QString path_;
    bool tried_ = false;
    void *function_ = nullptr;
};

} // namespace gw
