#pragma once
// One Reminder per user at a time: a lock file held with flock, which the
// kernel gives up when its holder ends, however it ends. The lock stays with
// the open file through exec, so the window program a run becomes holds it on.

#include "core/files.h"
#include "core/xdgfolders.h"

#include <string>

namespace gw {

// $XDG_RUNTIME_DIR/org.corvane.Gladwick.reminder.lock when that folder is
// this user's, else in the settings folder with the host name in the name
// (a settings folder may be shared between hosts).
std::string reminderLockPath(const EnvironmentLookup &env);

class RunLock {
public:
    enum class Outcome {
        Taken,  // this process holds it
        Held,   // another live process does
        Failed, // the lock file could not be opened
    };
    // Tries once, without waiting.
    static RunLock take(const std::string &path);
    Outcome outcome() const { return outcome_; }
    // The lock's descriptor, opened close-on-exec; handOn() keeps it open
    // across the next exec.
    int fd() const { return fd_.get(); }
    bool handOn();

private:
    Outcome outcome_ = Outcome::Failed;
    FileDescriptor fd_;
};

} // namespace gw
