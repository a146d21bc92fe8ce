#pragma once
// How the desktop knows a program's windows: the launcher they belong to
// (the Wayland app_id, and on X11 the desktop-file hint beside WM_CLASS) and
// the icon a dock or task switcher shows for them.

namespace gw::platform {

enum class Program { Gladwick, Reminder, Checker };

// The launcher's name without ".desktop", as installed in share/applications.
const char *desktopFileName(Program program);

// Names the launcher and sets the window icon of every window to come; call
// once, right after the QApplication is made.
void setProgramIdentity(Program program);

} // namespace gw::platform
