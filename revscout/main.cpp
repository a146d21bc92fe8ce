#include "revscout/checkerprogram.h"
#include "revscout/displaycheck.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    // Without a desktop the check has nowhere to show itself: say so and end as a check ends.
    const gw::revscout::DisplayChoice display =
        gw::revscout::chooseDisplay(std::vector<std::string>(argv + 1, argv + argc),
                                    gw::revscout::processEnvironment(), gw::revscout::systemDisplayProbes());
    if (!display.usable) {
        std::fprintf(stderr, "%s\n", gw::revscout::noDisplayLine("Corv Revscout", display).c_str());
        return 0;
    }
    gw::revscout::ProgramArguments qtArguments(argc, argv, display.extraArguments);
    QApplication app(qtArguments.argc(), qtArguments.argv());
    // Everything the checker reads lies beside it.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    gw::revscout::QtCheckerDesktop desktop;
    return gw::revscout::runCheckerProgram(args, desktop);
}
