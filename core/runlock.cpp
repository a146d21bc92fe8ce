#include "core/runlock.h"

#include "core/profile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

std::string hostPart()
{
    char name[HOST_NAME_MAX + 1] = {};
    std::string host = ::gethostname(name, sizeof name - 1) == 0 ? name : "";
    for (char &c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.';
        if (!plain)
            c = '_';
    }
    return host.empty() ? "localhost" : host;
}

} // namespace

std::string reminderLockPath(const EnvironmentLookup &env)
{
    const char *runtime = env("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid())
        return std::string(runtime) + "/org.corvane.Gladwick.reminder.lock";
    const ProfileLayout layout{settingsBaseFolder(env), {}, {}};
    return layout.settingsFolder() + "/gladwick-reminder-" + hostPart() + ".lock";
}

RunLock RunLock::take(const std::string &path)
{
    RunLock lock;
    lock.fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!lock.fd_)
        return lock;
    int result = 0;
    do
        result = ::flock(lock.fd_.get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        lock.outcome_ = Outcome::Taken;
    else if (errno == EWOULDBLOCK)
        lock.outcome_ = Outcome::Held;
    if (lock.outcome_ != Outcome::Taken)
        lock.fd_.reset();
    return lock;
}

bool RunLock::handOn()
{
    const int flags = ::fcntl(fd_.get(), F_GETFD);
    return flags >= 0 && ::fcntl(fd_.get(), F_SETFD, flags & ~FD_CLOEXEC) == 0;
}

} // namespace gw
