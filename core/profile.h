#pragma once
// Where Gladwick and Reminder keep a user's files, and what an installation's
// data folder holds: the one place that names these folders. Paths are bytes
// as the file system takes them; the desktop resolves the base folders.

#include <array>
#include <string>
#include <string_view>

namespace gw {

// The version of the folder layout, part of the folders' names. It changes only
// when the files' layout does, never with a release: 1.3.1 finds 1.3's files.
inline constexpr std::string_view dataLayoutVersion = "1.3";

// "Corvane", "Gladwick", "v.1.3": the folders below each base folder, outermost first.
std::array<std::string, 3> profileFolderNames();

struct ProfileLayout {
    // The settings' base folder, without a trailing "/" (XDG config on Linux,
    // where Windows has %APPDATA%).
    std::string settingsBase;
    // The list's base folder, ending in "/" (the documents folder), or empty
    // for a folder relative to the current one.
    std::string listBase;
    // The documents folder as the system names it, ending in "/"; empty when it
    // names none. Earlier versions' lists are looked for below it.
    std::string documents;

    std::string settingsFolder() const; // settingsBase + "/Corvane/Gladwick/v.1.3"
    std::string settingsFile() const;   // config.txt in it
    std::string appConfigFile() const;  // gladwick.conf beside config.txt
    std::string listFileFolder() const; // listBase + "Corvane/Gladwick/v.1.3"
    std::string listFile() const;       // list.txt in it
};

// An installation's shipped data folder ("<program folder>data" for Gladwick,
// the settings' dataFolder for Reminder) and the files in it.
struct DataLayout {
    std::string folder; // without a trailing "/"

    static DataLayout ofProgramFolder(const std::string &programFolder); // programFolder ends in "/"

    std::string defaultSettings() const; // config.txt, copied for a new profile
    std::string defaultList() const;     // list.txt, the first list
    std::string defaultPicture() const;  // default.png, for an entry without a picture
    std::string missingPicture() const;  // notexisting.png, for a picture that is gone
    std::string languageFolder() const;
    std::string languageFile(const std::string &languageName) const;
    std::string reminderProgram() const;
    std::string checkerFolder() const; // ending in "/"
};

} // namespace gw
