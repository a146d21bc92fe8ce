#pragma once
// Reminder once a day, for sessions that are suspended and resumed rather
// than logged out: a systemd user timer and its service beside the logon
// entry, enabled as `systemctl --user enable` enables it (the link in
// timers.target.wants/), so that it works without a running user manager.

#include <QString>

namespace gw {

class DesktopServices;

inline constexpr char dailyRunTimerName[] = "gladwick-reminder.timer";
inline constexpr char dailyRunServiceName[] = "gladwick-reminder.service";

// $XDG_CONFIG_HOME/systemd/user
QString dailyRunFolder();
// The unit texts for the Reminder program at reminderPath (absolute). The
// service starts it without the logon wait; a Reminder removed with its
// installation is skipped, not failed.
QString dailyRunServiceText(const QString &reminderPath);
QString dailyRunTimerText();

// Writes both units atomically and enables the timer; a running user
// manager is then asked to reload and start it. False when a file or the
// link cannot be written. An installation path that systemd cannot start
// (one with a quote, a backslash or a control character) gets no daily
// run, only the logon entry.
bool registerDailyRun(const QString &reminderPath, DesktopServices &desktop);
// A later start: units that start another installation's Reminder are
// rewritten (and a running manager reloaded); whether the timer is enabled
// stays as the user left it, and removed units stay removed.
void refreshDailyRun(const QString &reminderPath, DesktopServices &desktop);

// A user manager listens on $XDG_RUNTIME_DIR/systemd/private.
bool userManagerRunning();

} // namespace gw
