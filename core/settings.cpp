#include "settings.h"

#include "files.h"
#include "slottable.h"
#include "textrules.h"

namespace gw {

namespace {

constexpr std::string_view lineEnd = "\r\n";

// The fourteen lines of the file; line k (0-based) holds lines[k].
std::string formatLines(const std::array<std::string_view, 14> &lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size())
            out += lineEnd;
    }
    return out;
}

} // namespace

std::int64_t Settings::number(Slot s) const
{
    return readNumber(slots[s]);
}

std::string storedPosition(int coordinate)
{
    return coordinate < -31999 ? std::string("0") : std::to_string(coordinate);
}

std::optional<Settings> parseSettings(std::string_view bytes)
{
    return tableFromBytes<Settings>(bytes);
}

std::optional<Settings> loadSettings(const std::string &path)
{
    return loadTable<Settings>(path);
}

std::string formatSettingsGladwick(Settings &settings, const MainWindowGeometry &window)
{
    if (window.positionKnown) {
        settings[Settings::MainWindowX] = storedPosition(window.x);
        settings[Settings::MainWindowY] = storedPosition(window.y);
    }
    const std::string width = std::to_string(window.width);
    const std::string height = std::to_string(window.height);
    const auto &s = settings.slots;
    return formatLines(
        {s[0], s[1], s[2], s[3], s[4], width, height, s[7], s[8], s[9], s[10], s[11], s[12], s[13]});
}

bool saveSettingsGladwick(const std::string &path, Settings &settings, const MainWindowGeometry &window)
{
    return writeFileAtomically(path, formatSettingsGladwick(settings, window));
}

void takeReminderSlots(Settings &mine, const Settings &base, const Settings &onDisk)
{
    for (const Settings::Slot slot : {Settings::ReminderWindowX, Settings::ReminderWindowY}) {
        if (onDisk[slot] != base[slot])
            mine[slot] = onDisk[slot];
    }
}

std::string formatSettingsReminder(const Settings &settings)
{
    const auto &s = settings.slots;
    return formatLines(
        {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13]});
}

bool saveSettingsReminder(const std::string &path, const Settings &settings)
{
    return writeFileAtomically(path, formatSettingsReminder(settings));
}

void completeFirstStart(Settings &settings, const std::string &programFolder,
                        const std::function<bool(const std::string &title, const std::string &text)> &ask,
                        const std::string &questionTitle, const std::string &questionText)
{
    if (settings[Settings::DataFolder] == "NONE")
        settings[Settings::DataFolder] = programFolder + "data";
    if (settings[Settings::SoundFile] == "NONE")
        settings[Settings::SoundFile] = programFolder + "data/birthday.ogg";
    settings[Settings::UpdateCheckMode] = std::string(ask(questionTitle, questionText) ? "1" : "2");
}

} // namespace gw
