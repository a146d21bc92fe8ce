#include "platform/displaycheck.h"
#include "platform/programidentity.h"
#include "revscout/checkerprogram.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    // Without a desktop the check has nowhere to show itself: say so and end as a check ends.
    const gw::platform::DisplayChoice display = gw::platform::chooseDisplay(
        std::vector<std::string>(argv + 1, argv + argc),
        [](const char *name) -> const char * { return std::getenv(name); },
        gw::platform::systemDisplayProbes());
    if (!display.usable) {
        std::fprintf(stderr, "%s\n", gw::platform::noDisplayLine("Corv Revscout", display).c_str());
        return 0;
    }
    gw::platform::ProgramArguments qtArguments(argc, argv, display.extraArguments);
    QApplication app(qtArguments.argc(), qtArguments.argv());
    gw::platform::setProgramIdentity(gw::platform::Program::Checker);
    // Everything the checker reads lies beside it.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    gw::revscout::QtCheckerDesktop desktop;
    return gw::revscout::runCheckerProgram(args, desktop);
}
