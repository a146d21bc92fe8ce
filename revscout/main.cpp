#include "revscout/checkerprogram.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    QApplication app(argc, argv);
    // Everything the checker reads lies beside it.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    gw::revscout::QtCheckerDesktop desktop;
    return gw::revscout::runCheckerProgram(args, desktop);
}
