#pragma once
// The checker's main line: arguments, language file, localversion.txt, fonts
// and banner, the automatic check, then the window and its event loop.

#include "checkerdesktop.h"
#include "versioncheck.h"

#include <string>
#include <vector>

namespace gw::revscout {

struct CheckerSettings {
    Pacing pacing;
    FetchOptions fetch;
};

// Runs the checker with the current folder as its own folder; a QApplication
// must exist. Returns the process exit code, which is always 0.
int runCheckerProgram(const std::vector<std::string> &args, CheckerDesktop &desktop,
                      const CheckerSettings &settings = {});

} // namespace gw::revscout
