#include "desktop/endsignals.h"
#include "desktop/qtdesktopservices.h"
#include "desktop/singleinstance.h"
#include "desktop/userfolders.h"
#include "gladwick/app.h"

#include <QApplication>
#include <QDir>

#include <csignal>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Until the main loop runs, these signals end the program without writing.
    gw::EndSignals endSignals({SIGTERM, SIGHUP, SIGINT});

    // One Gladwick per session: a second start brings the first to the front.
    gw::SingleInstance instance;
    if (instance.claim() == gw::SingleInstance::Claim::Running) {
        gw::SingleInstance::send("raise", 1500);
        return 0;
    }

    // Relative data names resolve against the installation folder.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);

    gw::QtDesktopServices desktop;
    gw::GladwickOptions options;
    options.programFolder = gw::pathBytes(folder) + "/";
    options.desktop = &desktop;
    options.instance = instance.holdsLock() ? &instance : nullptr;
    gw::GladwickApp app(std::move(options));
    QObject::connect(&endSignals, &gw::EndSignals::received, &app, &gw::GladwickApp::endBySignal);
    return app.run();
}
