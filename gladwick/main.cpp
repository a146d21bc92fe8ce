#include "desktop/qtdesktopservices.h"
#include "desktop/userfolders.h"
#include "gladwick/app.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Relative data names resolve against the installation folder.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);

    gw::QtDesktopServices desktop;
    gw::GladwickOptions options;
    options.programFolder = gw::pathBytes(folder) + "/";
    options.desktop = &desktop;
    gw::GladwickApp app(std::move(options));
    return app.run();
}
