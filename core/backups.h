#pragma once
// Copies of the list file in the folder "backups" beside it: one a day before
// the first write of the day, and one before every change that removes many
// entries at once (delete all, import, restore, a sync that removes).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

enum class BackupKind {
    Daily,        // backups/list-YYYY-MM-DD.txt, at most one a day
    BeforeChange, // backups/list-YYYY-MM-DD-HHMMSS.txt
};

// A local wall-clock moment.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const LocalTime &) const = default;
};

LocalTime localTimeNow();

inline constexpr int dailyBackupsKept = 30;
inline constexpr int otherBackupsKept = 10;

enum class BackupStatus {
    Made,
    AlreadyThere,  // a daily backup of that day exists
    NothingToCopy, // the list file is missing
    Failed,
};

struct BackupOutcome {
    BackupStatus status = BackupStatus::Failed;
    std::string path; // the backup made
};

// Copies the list file as it is on disk (through its link, if it is one) into
// the backups folder beside the path, then removes all but the newest 30
// daily and 10 other backups, newest by the time they were written (the one
// just made is never removed). The backups folder and its files are never
// reached through a link; a file is created whole or not at all.
BackupOutcome makeBackup(const std::string &listFile, BackupKind kind, const LocalTime &now);

// The same for bytes that are not the list file (a list kept elsewhere), as a
// backup before a change.
BackupOutcome storeBackup(const std::string &listFile, std::string_view bytes, const LocalTime &now);

// The folder of the backups of a list file.
std::string backupFolder(const std::string &listFile);

struct BackupInfo {
    std::string path;
    BackupKind kind = BackupKind::Daily;
    LocalTime time;                // from the name; a daily one at 00:00:00
    bool timeKnown = true;         // false for a daily one copied on another day
    std::optional<int> entryCount; // none when the file cannot be read as a list
};

// The backups of a list file, newest first.
std::vector<BackupInfo> listBackups(const std::string &listFile);

} // namespace gw
