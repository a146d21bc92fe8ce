// Writes a profile for the start-up measurement: settings that ask no
// first-start question and register nothing, and a full list of 500 entries.
// For Reminder's measurement (bench/reminder.sh), with sound off:
//   dismissed  every birthday is today and its reminder on but already
//              dismissed: each entry is due, none shows a window;
//   one-due    the same, except that the first entry's reminder shows.
//
// startup_profile CONFIG_TXT LIST_TXT DATA_FOLDER [dismissed|one-due]
#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/settings.h"

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    const std::string mode = argc == 5 ? argv[4] : "";
    if ((argc != 4 && argc != 5) || (argc == 5 && mode != "dismissed" && mode != "one-due")) {
        std::fprintf(stderr, "usage: startup_profile CONFIG_TXT LIST_TXT DATA_FOLDER [dismissed|one-due]\n");
        return 2;
    }
    const bool forReminder = !mode.empty();
    gw::Settings settings;
    const char *const shipped[] = {"0",       "1",    "1",     "100",     "50", "900",   "660",
                                   "2004735", "NONE", "99999", "English", "2",  "99999", argv[3]};
    for (int s = 0; s < 14; ++s)
        settings.slots[static_cast<std::size_t>(s)] = shipped[s];
    if (forReminder) {
        settings[gw::Settings::SoundOn] = "0";
        // Away from the far corner where the probe leaves the pointer.
        settings[gw::Settings::ReminderWindowX] = "100";
        settings[gw::Settings::ReminderWindowY] = "100";
    }
    if (!gw::saveSettingsGladwick(argv[1], settings, gw::MainWindowGeometry{100, 50, 900, 660})) {
        std::fprintf(stderr, "startup_profile: cannot write %s\n", argv[1]);
        return 1;
    }

    gw::BirthdayList list;
    for (int i = 0; i < gw::BirthdayList::capacity; ++i) {
        gw::BirthdayEntry entry;
        entry.name = "Person " + std::to_string(i + 1);
        entry.birthDay = std::to_string(1 + i % 28);
        entry.birthMonth = std::to_string(1 + i % 12);
        entry.birthYear = std::to_string(1940 + i % 80);
        entry.remindOn = i % 3 == 0 ? "0" : "1";
        entry.remindArmed = "1";
        entry.contactField1 = "+49 30 " + std::to_string(1000000 + i);
        entry.contactField2 = "person" + std::to_string(i + 1) + "@example.org";
        entry.contactLine1 = "Street " + std::to_string(i + 1);
        entry.contactLine2 = "10115 Berlin";
        entry.giftIdeas = "books, tea";
        if (forReminder) {
            const gw::CalendarDate today = gw::today();
            entry.birthDay = std::to_string(today.day);
            entry.birthMonth = std::to_string(today.month);
            entry.remindOn = "1";
            entry.remindArmed = mode == "one-due" && i == 0 ? "1" : "0";
        }
        gw::appendEntry(list, entry);
    }
    if (!gw::saveList(argv[2], list)) {
        std::fprintf(stderr, "startup_profile: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
