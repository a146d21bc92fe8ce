#pragma once
// Before a QApplication exists: is there a display to open, and which of
// X and Wayland to use. Where both run (XWayland on a Wayland desktop) the
// programs choose X, where they can place their windows and read the
// pointer; they say so with "-platform xcb" in their own arguments, never in
// the environment, which every program they start would inherit.

#include <functional>
#include <string>
#include <vector>

namespace gw::platform {

// Reads an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char *(const char *name)>;

struct DisplayProbes {
    std::function<bool(const std::string &display)> openX;       // DISPLAY's value
    std::function<bool(const std::string &socket)> reachWayland; // the socket's path
};
DisplayProbes systemDisplayProbes();

struct DisplayChoice {
    bool usable = true;
    std::string problem;                     // when not usable: "DISPLAY is not set", …
    std::vector<std::string> extraArguments; // for QApplication: {"-platform", "xcb"} or nothing
};

// arguments without the program's name.
DisplayChoice chooseDisplay(const std::vector<std::string> &arguments, const EnvironmentLookup &env,
                            const DisplayProbes &probes);

// "<program> needs a graphical desktop: no display could be opened (<problem>)."
std::string noDisplayLine(const std::string &program, const DisplayChoice &choice);

// argc/argv for QApplication: the program's own with the choice's additions.
// Keep it alive as long as the application.
class ProgramArguments {
public:
    ProgramArguments(int argc, char **argv, const std::vector<std::string> &extra);
    int &argc() { return argc_; }
    char **argv() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char *> pointers_;
    int argc_ = 0;
};

} // namespace gw::platform
