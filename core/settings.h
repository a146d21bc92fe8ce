#pragma once
// The shared settings file config.txt and Gladwick's first-start completion.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

struct Settings {
    static constexpr int slotCount = 15; // slot 14 is never read or written
    std::array<std::string, slotCount> slots;

    enum Slot {
        LeadTimeIndex = 0,
        SoundOn = 1,
        AutostartDone = 2,
        MainWindowX = 3,
        MainWindowY = 4,
        MainWindowWidth = 5,
        MainWindowHeight = 6,
        ThemeColour = 7,
        SoundFile = 8,
        ReminderWindowX = 9,
        LanguageName = 10,
        UpdateCheckMode = 11,
        ReminderWindowY = 12,
        DataFolder = 13,
    };

    std::string &operator[](Slot s) { return slots[s]; }
    const std::string &operator[](Slot s) const { return slots[s]; }
    std::int64_t number(Slot s) const; // by the number-reading rule

    bool operator==(const Settings &) const = default;
};

// A window's outer position as stored: below -31999 (minimised) becomes "0".
std::string storedPosition(int coordinate);

// The live window of Gladwick at the moment of a write.
struct MainWindowGeometry {
    int x = 0;                 // outer left edge, screen coordinates
    int y = 0;                 // outer top edge
    int width = 0;             // inner width
    int height = 0;            // inner height counting the menu bar
    bool positionKnown = true; // false: the stored position stays as it is
};

std::optional<Settings> parseSettings(std::string_view bytes);
std::optional<Settings> loadSettings(const std::string &path);

// Gladwick's write: slots 3 and 4 take the live position where it is known (kept in memory too),
// the file gets the live size in lines 6 and 7. Exactly 14 lines, atomic.
std::string formatSettingsGladwick(Settings &settings, const MainWindowGeometry &window);
bool saveSettingsGladwick(const std::string &path, Settings &settings, const MainWindowGeometry &window);

// Before Gladwick writes: Reminder's window position (slots 9 and 12) as the
// file holds it now, where it changed there since base was read or written.
void takeReminderSlots(Settings &mine, const Settings &base, const Settings &onDisk);

// Reminder's write: slots 9 and 12 as held in memory (the caller sets them),
// every other slot as read.
std::string formatSettingsReminder(const Settings &settings);
bool saveSettingsReminder(const std::string &path, const Settings &settings);

// First-start completion, without its final write (the caller saves with the
// live window). programFolder ends in "/". ask(title, text) answers Yes/No.
void completeFirstStart(Settings &settings, const std::string &programFolder,
                        const std::function<bool(const std::string &title, const std::string &text)> &ask,
                        const std::string &questionTitle, const std::string &questionText);

} // namespace gw
