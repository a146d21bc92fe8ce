#include "desktop/endsignals.h"
#include "desktop/qtdesktopservices.h"
#include "desktop/userfolders.h"
#include "reminder/reminderprogram.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The windows of dismissed reminders stay open and the run ends by itself.
    QApplication::setQuitOnLastWindowClosed(false);

    gw::QtDesktopServices desktop;
    gw::ReminderSetup setup;
    setup.desktop = &desktop;
    // Without a documents folder the list folder is relative to the current one.
    const gw::ProfileLayout profile = gw::resolveProfile({});
    setup.settingsPath = profile.settingsFile();
    setup.listPath = profile.listFile();
    gw::ReminderProgram program(std::move(setup));
    // Before the pass a signal ends the run without writing; during it the
    // run stops and writes what it has.
    gw::EndSignals endSignals({SIGTERM, SIGHUP});
    QObject::connect(&endSignals, &gw::EndSignals::received, &endSignals,
                     [&program](int) { program.stopBySignal(); });
    return program.run();
}
