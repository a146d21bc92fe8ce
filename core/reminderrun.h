#pragma once
// Reminder's run without its windows: what it reads before the pass, what it
// decides for each entry, and what it writes at the end. Both the small
// program that ends a run with nothing to show and the window program use
// it, so that either writes the same files.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/duerule.h"
#include "core/settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// The [reminder] group of gladwick.conf, an INI file that Gladwick keeps with
// QSettings: read and written here without Qt.
struct ReminderConfig {
    std::optional<CalendarDate> lastRun; // none when Reminder never ran with this file
    bool belated = true;
};
ReminderConfig parseReminderConfig(std::string_view iniBytes);
// An absent or unreadable file gives the defaults.
ReminderConfig readReminderConfig(const std::string &path);
// The bytes with [reminder] lastRun set to day, every other line as it was.
std::string withReminderLastRun(std::string_view iniBytes, const CalendarDate &day);
// Writes it atomically; false when the file is there but cannot be read, or
// cannot be written.
bool writeReminderLastRun(const std::string &path, const CalendarDate &day);

// The day of the run from which missed birthdays are counted: none on the
// first run or with belated reminders off.
std::optional<CalendarDate> belatedSince(const ReminderConfig &config);

// A change Reminder makes to one entry's remindArmed.
struct ArmedChange {
    int index = 0; // in the list as read at start
    std::string value;
};

// Applies the changes to the list as it is on disk now. An entry is found
// again by its identity (core/entryidentity.h); one that is gone stays unchanged.
void applyArmedChanges(BirthdayList &onDisk, const BirthdayList &atStart,
                       const std::vector<ArmedChange> &changes);

// The pass decided at once: does any window show, and which entries it
// re-arms when none does.
struct ReminderPlan {
    bool showsWindow = false;
    std::vector<ArmedChange> rearmed;
};
ReminderPlan planReminderPass(const BirthdayList &list, int leadTime,
                              const std::optional<CalendarDate> &lastRun, const CalendarDate &today);

// The end of a run: the list as it is now with the run's changes, the
// settings as they are now with the last window's position (none when no
// window showed), and the day of the run. What could not be written.
struct ReminderFiles {
    std::string settings;
    std::string list;
    std::string appConfig; // may be empty: no day is kept
};
struct WindowPosition {
    int x = 0;
    int y = 0;
};
struct FinishOutcome {
    bool listWritten = true;
    bool settingsWritten = true;
};
FinishOutcome finishReminderRun(const ReminderFiles &files, const BirthdayList &listAtStart,
                                const std::vector<ArmedChange> &changes, const Settings &settingsAtStart,
                                const std::optional<WindowPosition> &lastWindow, const CalendarDate &today);

} // namespace gw
