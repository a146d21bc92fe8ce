#pragma once
// The new-entry and change-entry commands as the main window's menus and
// buttons run them.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"
#include "core/settings.h"
#include "gladwick/mainwindow.h"

#include <optional>

namespace gw {

class DesktopServices;

// Where a save put the entry, and the entry it took the place of (none when
// the entry was added, also when a changed entry was kept as a new one).
struct EditorResult {
    int index = -1;
    std::optional<BirthdayEntry> replaced;
};

// The opening rules, the editor run modally over the held main window, then
// the keyboard focus to the All list. True when the editor saved the entry.
bool openEntryEditor(MainWindow &window, BirthdayList &list, bool adding, const LanguageTable &language,
                     const Settings &settings, const MainFonts &fonts, DesktopServices &desktop, Clock clock,
                     EditorResult *result = nullptr);

} // namespace gw
