// Reminder as the logon entry and the daily timer start it. Most runs have
// nothing to show, so this program goes through the list without Qt: with
// nothing due it writes what the run decided and ends, having opened no
// display; otherwise it becomes the window program beside it, which runs the
// pass with its windows. It holds the one-Reminder lock throughout.
#include "core/files.h"
#include "core/language.h"
#include "core/profile.h"
#include "core/reminderrun.h"
#include "core/runlock.h"
#include "core/settings.h"
#include "core/xdgfolders.h"
#include "platform/displaycheck.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t endRequested = 0;

void requestEnd(int)
{
    endRequested = 1;
}

// A termination signal ends the wait at once; the run then ends as it would
// between two entries.
void catchEndSignals()
{
    struct sigaction action {};
    action.sa_handler = requestEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// False when a signal asked for the end meanwhile.
bool pause(int ms)
{
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (!endRequested && ::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return !endRequested;
}

// The window program takes the run over: the lock goes with it, the logon
// wait is behind it.
int becomeWindowProgram(gw::RunLock &lock, const std::vector<std::string> &arguments)
{
    const std::string folder = gw::ownProgramFolder();
    const std::string program = folder + "/reminder-windows";
    if (lock.outcome() == gw::RunLock::Outcome::Taken)
        lock.handOn();
    // Named Reminder, as its windows are (their WM_CLASS comes from it).
    std::vector<std::string> words{folder + "/Reminder", "--now"};
    for (const std::string &argument : arguments) {
        if (argument != "--now")
            words.push_back(argument);
    }
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "Reminder: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    gw::failWritesPastFileSizeLimit();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const gw::EnvironmentLookup env = gw::processEnvironment();

    // Started without a desktop (a timer's run where the user manager knows of
    // none) there is nothing to show: say so and end. Whether the display
    // opens is for the window program to find out; a run with nothing to show
    // never connects.
    gw::platform::DisplayProbes named;
    named.openX = [](const std::string &) { return true; };
    named.reachWayland = [](const std::string &socket) { return ::access(socket.c_str(), F_OK) == 0; };
    const gw::platform::DisplayChoice display = gw::platform::chooseDisplay(arguments, env, named);
    if (!display.usable) {
        std::fprintf(stderr, "%s\n", gw::platform::noDisplayLine("Reminder", display).c_str());
        return 0;
    }

    // Another Reminder of this user runs: its windows are the ones to see.
    gw::RunLock lock = gw::RunLock::take(gw::reminderLockPath(env));
    if (lock.outcome() == gw::RunLock::Outcome::Held)
        return 0;

    catchEndSignals();
    const bool now = std::find(arguments.begin(), arguments.end(), "--now") != arguments.end();
    if (!now && !pause(5000))
        return 0;

    const gw::ProfileLayout profile{gw::settingsBaseFolder(env), gw::documentsFolder(env), {}};
    const gw::ReminderFiles files{profile.settingsFile(), profile.listFile(), profile.appConfigFile()};
    // Whatever cannot be read has its message, and the window program gives it.
    const std::optional<gw::Settings> settings = gw::loadSettings(files.settings);
    if (!settings)
        return becomeWindowProgram(lock, arguments);
    const std::string &languageName = (*settings)[gw::Settings::LanguageName];
    if (!gw::isPlainFileName(languageName) ||
        !gw::loadLanguage(gw::DataLayout{(*settings)[gw::Settings::DataFolder]}.languageFile(languageName)))
        return becomeWindowProgram(lock, arguments);
    gw::Loaded<gw::BirthdayList> list = gw::loadList(files.list);
    if (!list)
        return becomeWindowProgram(lock, arguments);

    const gw::CalendarDate today = gw::today();
    const int leadTime = gw::leadTimeDays((*settings)[gw::Settings::LeadTimeIndex]);
    gw::ReminderPlan plan = gw::planReminderPass(
        *list, leadTime, gw::belatedSince(gw::readReminderConfig(files.appConfig)), today);
    if (plan.showsWindow)
        return becomeWindowProgram(lock, arguments);

    // The pass takes its designed time; a signal ends it with what it reached.
    int reached = 0;
    if (pause(50) && pause(20)) {
        while (reached < list->entryCount() && pause(100))
            ++reached;
    }
    std::erase_if(plan.rearmed, [reached](const gw::ArmedChange &c) { return c.index >= reached; });
    gw::removeStaleTemporaries(files.settings);
    gw::removeStaleTemporaries(files.list);
    const gw::FinishOutcome written =
        gw::finishReminderRun(files, *list, plan.rearmed, *settings, std::nullopt, today);
    if (!written.listWritten || !written.settingsWritten)
        return becomeWindowProgram(lock, arguments);
    return 0;
}
