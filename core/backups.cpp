#include "backups.h"

#include "birthdaylist.h"
#include "files.h"
#include "textrules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

constexpr std::string_view backupsName = "backups";

std::string twoDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string backupName(BackupKind kind, const LocalTime &t)
{
    std::string name = "list-" + std::to_string(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day);
    if (kind == BackupKind::BeforeChange)
        name += "-" + twoDigits(t.hour) + twoDigits(t.minute) + twoDigits(t.second);
    return name + ".txt";
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int &value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "list-YYYY-MM-DD.txt" or "list-YYYY-MM-DD-HHMMSS.txt"; a second backup of
// the same second carries "-2", "-3", … before ".txt".
std::optional<std::pair<BackupKind, LocalTime>> parseBackupName(std::string_view name)
{
    LocalTime t;
    if (name.substr(0, 5) != "list-" || !digitsAt(name, 5, 4, t.year) || name.size() < 19 || name[9] != '-' ||
        !digitsAt(name, 10, 2, t.month) || name[12] != '-' || !digitsAt(name, 13, 2, t.day))
        return std::nullopt;
    if (name.substr(15) == ".txt")
        return std::pair{BackupKind::Daily, t};
    int hms = 0;
    if (name[15] != '-' || !digitsAt(name, 16, 6, hms))
        return std::nullopt;
    t.hour = hms / 10000;
    t.minute = hms / 100 % 100;
    t.second = hms % 100;
    std::string_view rest = name.substr(22);
    if (rest.size() > 4 && rest[0] == '-') {
        std::size_t digits = 1;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        if (digits == 1)
            return std::nullopt;
        rest.remove_prefix(digits);
    }
    if (rest != ".txt")
        return std::nullopt;
    return std::pair{BackupKind::BeforeChange, t};
}

// The backups folder, opened without following a link; made when missing.
int openBackupFolder(const std::string &listFile)
{
    const std::string folder = backupFolder(listFile);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Writes the bytes under a temporary name and links it to `name`: the name
// appears whole or not at all, and an entry of that name (a link too) is
// never replaced or followed.
bool createWhole(int dir, const std::string &name, std::string_view bytes, bool &exists)
{
    exists = false;
    // Named as every temporary is, so that the start removes it after a kill.
    const std::string temp = temporaryName(name);
    const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::linkat(dir, temp.c_str(), dir, name.c_str(), 0) != 0) {
        exists = errno == EEXIST;
        ok = false;
    }
    ::unlinkat(dir, temp.c_str(), 0);
    if (ok)
        ::fsync(dir);
    return ok;
}

// Keeps the newest backups by the time they were written, not by the date in
// their names (a clock that was once ahead names them in the future); the one
// just made always stays, as the newest of its kind.
void prune(int dir, const std::vector<BackupInfo> &backups, const BackupOutcome &made, BackupKind madeKind)
{
    struct Written {
        std::string name;
        BackupKind kind;
        std::timespec time;
    };
    const std::string madeName = splitPath(made.path).file;
    std::vector<Written> others;
    for (const BackupInfo &b : backups) {
        std::string name = splitPath(b.path).file;
        struct stat st {};
        if (name == madeName || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        others.push_back({std::move(name), b.kind, st.st_mtim});
    }
    std::sort(others.begin(), others.end(), [](const Written &a, const Written &b) {
        return std::tie(a.time.tv_sec, a.time.tv_nsec, a.name) >
               std::tie(b.time.tv_sec, b.time.tv_nsec, b.name);
    });
    int daily = madeKind == BackupKind::Daily ? 1 : 0;
    int other = madeKind == BackupKind::Daily ? 0 : 1;
    for (const Written &b : others) {
        int &count = b.kind == BackupKind::Daily ? daily : other;
        const int keep = b.kind == BackupKind::Daily ? dailyBackupsKept : otherBackupsKept;
        if (++count > keep)
            ::unlinkat(dir, b.name.c_str(), 0);
    }
}

std::vector<BackupInfo> namedBackups(const std::string &listFile, bool readThem)
{
    std::vector<BackupInfo> out;
    const std::string folder = backupFolder(listFile);
    const auto names = listFolder(folder);
    if (!names)
        return out;
    for (const std::string &name : *names) {
        const auto parsed = parseBackupName(name);
        if (!parsed)
            continue;
        BackupInfo info;
        info.path = joinPath(folder, name);
        info.kind = parsed->first;
        info.time = parsed->second;
        struct stat st {};
        const bool regular = ::lstat(info.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (info.kind == BackupKind::Daily)
            info.timeKnown = false;
        if (regular && info.kind == BackupKind::Daily) {
            // The name holds only the day: the time is when the copy was made that day.
            std::tm made{};
            const std::time_t mtime = st.st_mtime;
            if (::localtime_r(&mtime, &made) && made.tm_year + 1900 == info.time.year &&
                made.tm_mon + 1 == info.time.month && made.tm_mday == info.time.day) {
                info.time.hour = made.tm_hour;
                info.time.minute = made.tm_min;
                info.time.second = made.tm_sec;
                info.timeKnown = true;
            }
        }
        if (readThem) {
            if (regular) {
                if (const auto bytes = readFileBytes(info.path)) {
                    if (const Loaded<BirthdayList> list = parseList(*bytes))
                        info.entryCount = list->entryCount();
                }
            }
        }
        out.push_back(std::move(info));
    }
    const auto key = [](const BackupInfo &b) {
        return std::tuple(b.time.year, b.time.month, b.time.day, b.time.hour, b.time.minute, b.time.second,
                          b.kind == BackupKind::BeforeChange, b.path);
    };
    std::sort(out.begin(), out.end(),
              [&](const BackupInfo &a, const BackupInfo &b) { return key(a) > key(b); });
    return out;
}

} // namespace

LocalTime localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::string backupFolder(const std::string &listFile)
{
    return splitPath(listFile).folder + std::string(backupsName);
}

namespace {

// Writes the bytes under the backup name of the kind, "-2", "-3", ... added
// when a backup of that second exists; Failed, or AlreadyThere for a daily one.
BackupOutcome writeBackup(int dir, const std::string &listFile, BackupKind kind, const LocalTime &now,
                          std::string_view bytes)
{
    std::string name = backupName(kind, now);
    for (int n = 2; n < 100; ++n) {
        bool exists = false;
        if (createWhole(dir, name, bytes, exists))
            return {BackupStatus::Made, joinPath(backupFolder(listFile), name)};
        if (!exists || kind == BackupKind::Daily)
            return {exists ? BackupStatus::AlreadyThere : BackupStatus::Failed, {}};
        name = backupName(kind, now);
        name.insert(name.size() - 4, "-" + std::to_string(n));
    }
    return {BackupStatus::Failed, {}};
}

} // namespace

BackupOutcome storeBackup(const std::string &listFile, std::string_view bytes, const LocalTime &now)
{
    const int dir = openBackupFolder(listFile);
    if (dir < 0)
        return {BackupStatus::Failed, {}};
    const BackupOutcome outcome = writeBackup(dir, listFile, BackupKind::BeforeChange, now, bytes);
    if (outcome.status == BackupStatus::Made)
        prune(dir, namedBackups(listFile, false), outcome, BackupKind::BeforeChange);
    ::close(dir);
    return outcome;
}

BackupOutcome makeBackup(const std::string &listFile, BackupKind kind, const LocalTime &now)
{
    const int dir = openBackupFolder(listFile);
    if (dir < 0)
        return {BackupStatus::Failed, {}};
    const std::string daily = backupName(BackupKind::Daily, now);
    BackupOutcome outcome;
    struct stat st {};
    if (kind == BackupKind::Daily && ::fstatat(dir, daily.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        outcome.status = BackupStatus::AlreadyThere;
    } else {
        const std::optional<std::string> target = linkTarget(listFile);
        Loaded<std::string> bytes =
            target ? readFileBytes(*target) : Loaded<std::string>(Status{StatusCode::CannotOpen, {}});
        if (!bytes) {
            outcome.status = target && ::stat(target->c_str(), &st) != 0 && errno == ENOENT
                                 ? BackupStatus::NothingToCopy
                                 : BackupStatus::Failed;
        } else {
            outcome = writeBackup(dir, listFile, kind, now, *bytes);
        }
    }
    if (outcome.status == BackupStatus::Made)
        prune(dir, namedBackups(listFile, false), outcome, kind);
    ::close(dir);
    return outcome;
}

std::vector<BackupInfo> listBackups(const std::string &listFile)
{
    return namedBackups(listFile, true);
}

} // namespace gw
