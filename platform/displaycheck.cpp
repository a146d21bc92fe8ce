#include "platform/displaycheck.h"

#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace gw::platform {

namespace {

std::string variable(const EnvironmentLookup &env, const char *name)
{
    const char *value = env(name);
    return value ? std::string(value) : std::string();
}

// The platform the user chose: -platform NAME, -platform=NAME (one or two
// dashes, as Qt reads them), else QT_QPA_PLATFORM; empty when none.
std::string chosenPlatform(const std::vector<std::string> &arguments, const EnvironmentLookup &env)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view arg = arguments[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg == "-platform")
            return i + 1 < arguments.size() ? arguments[i + 1] : std::string(" ");
        if (arg.starts_with("-platform="))
            return std::string(arg.substr(10));
    }
    return variable(env, "QT_QPA_PLATFORM");
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

} // namespace

DisplayProbes systemDisplayProbes()
{
    DisplayProbes probes;
    probes.openX = [](const std::string &display) {
        xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
        const bool open = connection && xcb_connection_has_error(connection) == 0;
        if (connection)
            xcb_disconnect(connection);
        return open;
    };
    probes.reachWayland = [](const std::string &socketPath) {
        sockaddr_un address{};
        if (socketPath.size() >= sizeof address.sun_path)
            return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool reached = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return reached;
    };
    return probes;
}

DisplayChoice chooseDisplay(const std::vector<std::string> &arguments, const EnvironmentLookup &env,
                            const DisplayProbes &probes)
{
    DisplayChoice choice;
    const std::string x = variable(env, "DISPLAY");
    const std::string wayland = variable(env, "WAYLAND_DISPLAY");
    const bool haveX = !x.empty() && probes.openX(x);
    std::string waylandSocket = wayland;
    if (!wayland.empty() && wayland.front() != '/')
        waylandSocket = variable(env, "XDG_RUNTIME_DIR") + "/" + wayland;
    const bool haveWayland = !wayland.empty() && probes.reachWayland(waylandSocket);

    const std::string platform = chosenPlatform(arguments, env);
    if (!platform.empty()) {
        // The user's choice stands; only the two desktop platforms need a display we can test.
        const std::string name = platform.substr(0, platform.find_first_of(":;"));
        if ((name == "xcb" && !haveX) || (name == "wayland" && !haveWayland)) {
            choice.usable = false;
            choice.problem =
                name == "xcb"
                    ? (x.empty() ? "DISPLAY is not set"
                                 : "the X display " + quoted(x) + " could not be opened")
                    : (wayland.empty() ? "WAYLAND_DISPLAY is not set"
                                       : "the Wayland display " + quoted(wayland) + " could not be reached");
        }
        return choice;
    }
    if (haveX && !wayland.empty()) {
        choice.extraArguments = {"-platform", "xcb"};
        return choice;
    }
    if (haveX)
        return choice;
    if (haveWayland) {
        choice.extraArguments = {"-platform", "wayland"};
        return choice;
    }
    choice.usable = false;
    std::string problem =
        x.empty() ? "DISPLAY is not set" : "the X display " + quoted(x) + " could not be opened";
    if (!wayland.empty())
        problem += ", and the Wayland display " + quoted(wayland) + " could not be reached";
    choice.problem = problem;
    return choice;
}

std::string noDisplayLine(const std::string &program, const DisplayChoice &choice)
{
    return program + " needs a graphical desktop: no display could be opened (" + choice.problem + ").";
}

ProgramArguments::ProgramArguments(int argc, char **argv, const std::vector<std::string> &extra)
{
    strings_.assign(argv, argv + argc);
    strings_.insert(strings_.end(), extra.begin(), extra.end());
    for (std::string &s : strings_)
        pointers_.push_back(s.data());
    argc_ = static_cast<int>(strings_.size());
    pointers_.push_back(nullptr);
}

} // namespace gw::platform
