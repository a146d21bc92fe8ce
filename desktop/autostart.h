#pragma once
// Starting Reminder at logon: an XDG autostart entry stands where Windows has
// the registry value "Gladwick Reminder" under ...\CurrentVersion\Run.

#include <QString>

namespace gw {

// $XDG_CONFIG_HOME/autostart/gladwick-reminder.desktop
QString autostartEntryPath();
// The entry's text for the Reminder program at reminderPath (absolute).
QString autostartEntryText(const QString &reminderPath);
// Writes the entry atomically; false when it cannot be written.
bool registerAutostartEntry(const QString &reminderPath);
// A later start: an entry that starts another installation's Reminder gets
// this one's, its other lines (a desktop's switch that turns it off) kept.
// A removed entry stays removed.
void refreshAutostartEntry(const QString &reminderPath);

} // namespace gw
