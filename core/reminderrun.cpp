#include "core/reminderrun.h"

#include "core/entryidentity.h"
#include "core/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sys/stat.h>

namespace gw {

namespace {

constexpr std::string_view reminderGroup = "[reminder]";
constexpr std::string_view lastRunKey = "lastRun";
constexpr std::string_view belatedKey = "belated";

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One line of the file, without its line end.
struct IniLine {
    std::string_view text;
    std::size_t begin = 0; // offset of the line in the bytes
    std::size_t end = 0;   // offset after its line end
};

std::vector<IniLine> iniLines(std::string_view bytes)
{
    std::vector<IniLine> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t newline = bytes.find('\n', at);
        const std::size_t stop = newline == std::string_view::npos ? bytes.size() : newline;
        lines.push_back(
            {bytes.substr(at, stop - at), at, newline == std::string_view::npos ? stop : stop + 1});
        at = lines.back().end;
    }
    return lines;
}

bool isGroupLine(std::string_view line)
{
    line = trimmed(line);
    return !line.empty() && line.front() == '[';
}

// The key of a "key=value" line, or nothing.
std::optional<std::string_view> keyOf(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return trimmed(line.substr(0, equals));
}

std::string_view valueOf(std::string_view line)
{
    std::string_view value = trimmed(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// yyyy-MM-dd of a day that exists, as QDate reads Qt::ISODate.
std::optional<CalendarDate> parseIsoDay(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (std::size_t i = 0; i < lengths[k]; ++i) {
            const char c = text[starts[k] + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[k] = parts[k] * 10 + (c - '0');
        }
    }
    if (parts[1] < 1 || parts[1] > 12 || dayOfYear(parts[0], parts[1], parts[2]) == 0)
        return std::nullopt;
    return CalendarDate{parts[2], parts[1], parts[0]};
}

// QVariant's reading of a text as a switch.
bool switchValue(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return !(lower.empty() || lower == "0" || lower == "false");
}

} // namespace

ReminderConfig parseReminderConfig(std::string_view iniBytes)
{
    ReminderConfig config;
    bool inGroup = false;
    for (const IniLine &line : iniLines(iniBytes)) {
        if (isGroupLine(line.text)) {
            inGroup = trimmed(line.text) == reminderGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const std::optional<std::string_view> key = keyOf(line.text);
        if (key == lastRunKey)
            config.lastRun = parseIsoDay(valueOf(line.text));
        else if (key == belatedKey)
            config.belated = switchValue(valueOf(line.text));
    }
    return config;
}

ReminderConfig readReminderConfig(const std::string &path)
{
    const Loaded<std::string> bytes = readFileBytes(path, textFileLimit);
    return bytes ? parseReminderConfig(*bytes) : ReminderConfig{};
}

std::string withReminderLastRun(std::string_view iniBytes, const CalendarDate &day)
{
    const std::string entry = std::string(lastRunKey) + "=" + isoDate(day);
    const std::vector<IniLine> lines = iniLines(iniBytes);
    const bool crlf = !lines.empty() && lines.front().text.ends_with('\r');
    const std::string lineEnd = crlf ? "\r\n" : "\n";
    std::optional<std::size_t> groupEnd; // where the group's last key line ends
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!isGroupLine(lines[i].text) || trimmed(lines[i].text) != reminderGroup)
            continue;
        groupEnd = lines[i].end;
        for (std::size_t j = i + 1; j < lines.size() && !isGroupLine(lines[j].text); ++j) {
            const std::optional<std::string_view> key = keyOf(lines[j].text);
            if (key == lastRunKey) {
                std::string out(iniBytes.substr(0, lines[j].begin));
                out += entry;
                out += crlf ? "\r" : "";
                out += iniBytes.substr(lines[j].begin + lines[j].text.size());
                return out;
            }
            if (key)
                groupEnd = lines[j].end;
        }
        break;
    }
    std::string out(iniBytes);
    if (groupEnd) {
        std::string insert = entry + lineEnd;
        // The line before may be the file's last one, without a line end.
        if (*groupEnd > 0 && out[*groupEnd - 1] != '\n')
            insert = lineEnd + entry;
        out.insert(*groupEnd, insert);
        return out;
    }
    if (!out.empty() && out.back() != '\n')
        out += lineEnd;
    if (!out.empty())
        out += lineEnd; // QSettings parts its groups by an empty line
    out += std::string(reminderGroup) + lineEnd + entry + lineEnd;
    return out;
}

bool writeReminderLastRun(const std::string &path, const CalendarDate &day)
{
    std::string bytes;
    if (Loaded<std::string> now = readFileBytes(path, textFileLimit)) {
        bytes = std::move(*now);
    } else {
        // Only a file that is not there starts empty; one that cannot be read stays as it is.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)
            return false;
    }
    const std::string out = withReminderLastRun(bytes, day);
    return out == bytes || writeFileAtomically(path, out);
}

std::optional<CalendarDate> belatedSince(const ReminderConfig &config)
{
    return config.belated ? config.lastRun : std::nullopt;
}

void applyArmedChanges(BirthdayList &onDisk, const BirthdayList &atStart,
                       const std::vector<ArmedChange> &changes)
{
    const std::vector<std::optional<int>> onDiskIndex = matchEntries(atStart, onDisk);
    for (const ArmedChange &change : changes) {
        if (change.index < 0 || change.index >= atStart.entryCount())
            continue;
        if (const std::optional<int> j = onDiskIndex[static_cast<std::size_t>(change.index)])
            onDisk.entries[static_cast<std::size_t>(*j)].remindArmed = change.value;
    }
}

ReminderPlan planReminderPass(const BirthdayList &list, int leadTime,
                              const std::optional<CalendarDate> &lastRun, const CalendarDate &today)
{
    ReminderPlan plan;
    for (int i = 0; i < list.entryCount(); ++i) {
        const BirthdayEntry &entry = list.entries[static_cast<std::size_t>(i)];
        if (belatedBirthday(entry, lastRun, today))
            plan.showsWindow = true;
        switch (dueAction(entry, today, leadTime)) {
        case DueAction::Rearm:
            plan.rearmed.push_back({i, "1"});
            break;
        case DueAction::Remind:
            plan.showsWindow = true;
            break;
        case DueAction::None:
            break;
        }
    }
    return plan;
}

FinishOutcome finishReminderRun(const ReminderFiles &files, const BirthdayList &listAtStart,
                                const std::vector<ArmedChange> &changes, const Settings &settingsAtStart,
                                const std::optional<WindowPosition> &lastWindow, const CalendarDate &today)
{
    FinishOutcome outcome;
    // Gladwick may have saved meanwhile: write into the files as they are
    // now, changing only what this run decided.
    BirthdayList listOut = listAtStart;
    for (const ArmedChange &change : changes) {
        if (change.index >= 0 && change.index < listOut.entryCount())
            listOut.entries[static_cast<std::size_t>(change.index)].remindArmed = change.value;
    }
    if (Loaded<BirthdayList> onDisk = loadList(files.list)) {
        listOut = std::move(*onDisk);
        applyArmedChanges(listOut, listAtStart, changes);
    }
    outcome.listWritten = saveList(files.list, listOut);

    Settings settingsOut = settingsAtStart;
    if (std::optional<Settings> now = loadSettings(files.settings))
        settingsOut = std::move(*now);
    if (lastWindow) {
        settingsOut[Settings::ReminderWindowX] = storedPosition(lastWindow->x);
        settingsOut[Settings::ReminderWindowY] = storedPosition(lastWindow->y);
    }
    outcome.settingsWritten = saveSettingsReminder(files.settings, settingsOut);

    // The day of this run, from which the next one counts missed birthdays.
    // There is no message for it: a failed write only repeats a belated reminder.
    if (!files.appConfig.empty())
        writeReminderLastRun(files.appConfig, today);
    return outcome;
}

} // namespace gw
