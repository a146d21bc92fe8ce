#include "core/files.h"
#include "desktop/displaycheck.h"
#include "desktop/endsignals.h"
#include "desktop/qtdesktopservices.h"
#include "desktop/singleinstance.h"
#include "desktop/userfolders.h"
#include "gladwick/app.h"
#include "gladwick/commandline.h"
#include "gladwick/contactcommands.h"

#include <QApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char *argv[])
{
    gw::failWritesPastFileSizeLimit();
    const gw::GladwickCommandLine commandLine = gw::parseCommandLine(gw::argumentList(argc, argv));
    if (!commandLine.ok) {
        QString error = commandLine.error;
        if (!error.endsWith(u'.'))
            error += u'.';
        std::fprintf(stderr, "gladwick: %s See gladwick --help.\n", qUtf8Printable(error));
        return 1;
    }
    // Commands that need no display run here, before the check below.
    if (commandLine.importVcard || commandLine.exportIcs) {
        QCoreApplication application(argc, argv);
        gw::ContactCommand command;
        command.programFolder = gw::pathBytes(QCoreApplication::applicationDirPath()) + "/";
        command.file = commandLine.importVcard ? *commandLine.importVcard : *commandLine.exportIcs;
        command.yes = commandLine.yes;
        command.in = &std::cin;
        command.out = &std::cout;
        command.err = &std::cerr;
        return commandLine.importVcard ? gw::runImportCommand(command) : gw::runExportCommand(command);
    }

    const gw::DisplayChoice display = gw::chooseDisplay(std::vector<std::string>(argv + 1, argv + argc),
                                                        gw::processEnvironment(), gw::systemDisplayProbes());
    if (!display.usable) {
        std::fprintf(stderr, "%s\n", gw::noDisplayLine("Gladwick", display).c_str());
        return 1;
    }
    gw::ProgramArguments qtArguments(argc, argv, display.extraArguments);
    QApplication application(qtArguments.argc(), qtArguments.argv());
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
