#include "core/files.h"
#include "core/xdgfolders.h"
#include "desktop/endsignals.h"
#include "desktop/qtdesktopservices.h"
#include "desktop/userfolders.h"
#include "platform/displaycheck.h"
#include "platform/programidentity.h"
#include "reminder/reminderprogram.h"

#include <QApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <linux/close_range.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Reminder's lock came with the start: it stays held here, but no
    // program started from a window (the browser) may keep it.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    gw::failWritesPastFileSizeLimit();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Started at logon without a desktop there is nothing to show: say so and end as a run ends.
    const gw::platform::DisplayChoice display =
        gw::platform::chooseDisplay(arguments, gw::processEnvironment(), gw::platform::systemDisplayProbes());
    if (!display.usable) {
        std::fprintf(stderr, "%s\n", gw::platform::noDisplayLine("Reminder", display).c_str());
        return 0;
    }
    gw::platform::ProgramArguments qtArguments(argc, argv, display.extraArguments);
    QApplication app(qtArguments.argc(), qtArguments.argv());
    gw::platform::setProgramIdentity(gw::platform::Program::Reminder);
    // The windows of dismissed reminders stay open and the run ends by itself.
    QApplication::setQuitOnLastWindowClosed(false);

    gw::QtDesktopServices desktop;
    gw::ReminderSetup setup;
    setup.desktop = &desktop;
    // Started by Reminder, which waited at logon already, or by a user who asked for the reminders now.
    setup.logonWait = std::find(arguments.begin(), arguments.end(), "--now") == arguments.end();
    // Without a documents folder the list folder is relative to the current one.
    const gw::ProfileLayout profile = gw::resolveProfile({});
    setup.settingsPath = profile.settingsFile();
    setup.listPath = profile.listFile();
    setup.appConfigPath = profile.appConfigFile();
    gw::ReminderProgram program(std::move(setup));
    // Before the pass a signal ends the run without writing; during it the
    // run stops and writes what it has.
    gw::EndSignals endSignals({SIGTERM, SIGHUP});
    QObject::connect(&endSignals, &gw::EndSignals::received, &endSignals,
                     [&program](int) { program.stopBySignal(); });
    return program.run();
}
