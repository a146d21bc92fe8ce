#pragma once
// The one option table of the installed `gladwick` command. It answers some
// options itself, without loading Qt; every other start goes on to the
// window program beside it with the same arguments.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {

enum class Handler {
    Command, // answered here
    Window,  // passed on to the window program, which parses it (gladwick/commandline.cpp)
};

struct OptionRow {
    std::string_view name;  // with its leading "--"
    std::string_view value; // the value's name in the help; empty for none
    bool valueOptional = false;
    Handler handler = Handler::Command;
    std::string_view help;
};

// Keep the window program's options here too, so that --help lists them.
inline constexpr OptionRow optionTable[] = {
    {"--upcoming", "DAYS", true, Handler::Command,
     "print the birthdays from today up to DAYS days ahead (default: the lead time, at least 7)"},
    {"--format", "tsv", false, Handler::Command,
     "with --upcoming: days left, date, name and age separated by tabs, for scripts"},
    // Options of the window program go here, with Handler::Window.
    {"--import-vcard", "FILE", false, Handler::Window,
     "show the birthdays of a vCard address book, ask, and add the new ones to the list"},
    {"--yes", "", false, Handler::Window, "with --import-vcard: add them without asking"},
    {"--without-backup", "", false, Handler::Window,
     "with --import-vcard: import even when no backup of the list can be written first"},
    {"--export-ics", "FILE", false, Handler::Window,
     "write the birthdays to FILE as an iCalendar calendar of yearly events"},
    {"--export-vcard", "FILE", false, Handler::Window,
     "write everyone to FILE as vCard 3.0 contacts, with their photos, for a phone or an address book"},
    {"--export-csv", "FILE", false, Handler::Window,
     "write the list to FILE as a CSV table (UTF-8), one row per person with every field"},
    {"--print-pdf", "FILE", false, Handler::Window,
     "write the printable birthday calendar to FILE as a PDF document"},
    {"--layout", "calendar|list", false, Handler::Window,
     "with --print-pdf: one page per month (calendar, the default) or everyone by date with their age "
     "(list)"},
    {"--sync", "", false, Handler::Window,
     "sync the list once with the address book set up in Gladwick (the running window does it, if one is "
     "open)"},
    {"--setup", "", false, Handler::Window,
     "with --sync, followed by URL and USER: store the server and the user and pick their first address book "
     "(or make one named Birthdays)"},
    {"--password-file", "FILE", false, Handler::Window,
     "with --sync: read the password from FILE, which only its owner may read"},
    {"--allow-mass-removal", "", false, Handler::Window,
     "with --sync: allow a sync that removes more than 10 birthdays or a quarter of the book"},
    {"--help", "", false, Handler::Command, "show this help and end"},
    {"--version", "", false, Handler::Command, "show the version and end"},
};

enum class Action { StartWindow, Help, Version, Upcoming, Error };

struct Request {
    Action action = Action::StartWindow;
    std::optional<int> days; // --upcoming DAYS
    bool tsv = false;
    std::string error; // for Action::Error: one line without the program's name
};

// The arguments after the program's name.
Request parseArguments(const std::vector<std::string_view> &arguments);

std::string helpText();
std::string versionText();

} // namespace gw::cli
