#include "cli/upcoming.h"

#include "cli/clitexts.h"
#include "core/duerule.h"
#include "core/profile.h"
#include "core/settings.h"
#include "core/textrules.h"

#include <algorithm>
#include <sys/stat.h>

namespace gw::cli {

namespace {

// "%1" (and "%2") replaced; a text without the mark gets the value after a blank.
std::string fill(std::string text, std::string_view mark, const std::string &value)
{
    const std::size_t at = text.find(mark);
    if (at == std::string::npos)
        return text + (text.empty() ? "" : " ") + value;
    return text.replace(at, mark.size(), value);
}

// Width on a terminal: UTF-8 sequences count as one column.
std::size_t columns(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(const std::string &text, std::size_t width)
{
    const std::size_t used = columns(text);
    return used >= width ? text : text + std::string(width - used, ' ');
}

bool exists(const std::string &path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

UpcomingResult failure(std::string text)
{
    return {1, {}, std::move(text)};
}

} // namespace

std::vector<UpcomingBirthday> upcomingBirthdays(const std::vector<DatedName> &people,
                                                const CalendarDate &today, int days)
{
    std::vector<UpcomingBirthday> rows;
    for (const DatedName &e : people) {
        const BirthdayStatus status = birthdayStatus(e.birthDay, e.birthMonth, e.birthYear, today);
        if (status.daysLeft > days)
            continue;
        rows.push_back({status.daysLeft, countedBirthday(e.birthDay, e.birthMonth, today),
                        std::string(e.name), comingAge(status)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const UpcomingBirthday &a, const UpcomingBirthday &b) {
        return a.daysLeft < b.daysLeft;
    });
    return rows;
}

std::vector<UpcomingBirthday> upcomingBirthdays(const BirthdayList &list, const CalendarDate &today, int days)
{
    std::vector<DatedName> people;
    people.reserve(list.entries.size());
    for (const BirthdayEntry &e : list.entries)
        people.push_back({e.name, readInt32(e.birthDay), readInt32(e.birthMonth), knownYear(e.birthYear)});
    return upcomingBirthdays(people, today, days);
}

std::optional<std::vector<DatedName>> readDatedNames(std::string_view listBytes)
{
    Loaded<ListFieldReader> fields = ListFieldReader::open(listBytes);
    if (!fields)
        return std::nullopt;
    // Only the first four blocks of the file: a whole BirthdayList of 500 is a
    // quarter of a megabyte of fresh memory, most of a run's page faults.
    std::vector<DatedName> people(static_cast<std::size_t>(fields->entryCount()));
    for (DatedName &e : people)
        e.name = fields->next();
    for (int DatedName::*number : {&DatedName::birthDay, &DatedName::birthMonth}) {
        for (DatedName &e : people)
            e.*number = readInt32(fields->next());
    }
    for (DatedName &e : people)
        e.birthYear = knownYear(fields->next());
    return people;
}

std::string formatUpcoming(const std::vector<UpcomingBirthday> &rows, const UpcomingTexts &texts)
{
    std::vector<std::string> when;
    std::vector<std::string> dates;
    std::size_t whenWidth = 0;
    std::size_t dateWidth = 0;
    for (const UpcomingBirthday &row : rows) {
        when.push_back(row.daysLeft == 0   ? texts.today
                       : row.daysLeft == 1 ? texts.tomorrow
                                           : fill(texts.inDays, "%1", std::to_string(row.daysLeft)));
        // A day below 10 one blank further in, so that the month names line up.
        const std::string date = fillDateForm(
            texts.dayMonthForm, row.date.day,
            texts.months[static_cast<std::size_t>(std::clamp(row.date.month, 1, 12) - 1)], std::nullopt);
        dates.push_back((row.date.day < 10 && texts.dayMonthForm.starts_with("%1") ? " " : "") + date);
        whenWidth = std::max(whenWidth, columns(when.back()));
        dateWidth = std::max(dateWidth, columns(dates.back()));
    }
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string what =
            rows[i].age ? fill(fill(texts.turns, "%1", rows[i].name), "%2", std::to_string(*rows[i].age))
                        : rows[i].name;
        out += padded(when[i], whenWidth + 2) + padded(dates[i], dateWidth + 2) + what + "\n";
    }
    return out;
}

std::string formatUpcomingTsv(const std::vector<UpcomingBirthday> &rows)
{
    std::string out;
    for (const UpcomingBirthday &row : rows) {
        std::string name = row.name;
        std::replace(name.begin(), name.end(), '\t', ' '); // a tab would open a column
        out += std::to_string(row.daysLeft) + "\t" + isoDate(row.date) + "\t" + name + "\t" +
               (row.age ? std::to_string(*row.age) : std::string()) + "\n";
    }
    return out;
}

UpcomingResult runUpcoming(const UpcomingRun &run)
{
    const std::string documents = documentsFolder(run.env);
    const ProfileLayout profile{settingsBaseFolder(run.env), documents, documents};
    const std::string settingsFile = profile.settingsFile();
    const std::string listFile = profile.listFile();
    // The settings come first: before them the language is not known.
    LanguageTable language;
    const std::optional<Settings> settings = loadSettings(settingsFile);
    if (!settings) {
        const UpcomingMessages english = upcomingMessages(language);
        return failure(exists(settingsFile) ? fill(english.settingsUnreadable, "%1", settingsFile)
                                            : fill(english.noSettings, "%1", settingsFile));
    }
    const DataLayout data = DataLayout::ofProgramFolder(run.programFolder + "/");
    if (std::optional<LanguageTable> loaded =
            loadLanguage(data.languageFile((*settings)[Settings::LanguageName])))
        language = std::move(*loaded);
    const UpcomingMessages messages = upcomingMessages(language);

    const Loaded<std::string> bytes = readFileBytes(listFile);
    const std::optional<std::vector<DatedName>> people =
        bytes ? readDatedNames(*bytes) : std::optional<std::vector<DatedName>>();
    if (!people)
        return failure(exists(listFile) ? fill(messages.listUnreadable, "%1", listFile)
                                        : fill(messages.noList, "%1", listFile));

    const int days = run.days ? *run.days : std::max(7, leadTimeDays((*settings)[Settings::LeadTimeIndex]));
    const std::vector<UpcomingBirthday> rows = upcomingBirthdays(*people, run.today, days);
    return {0, run.tsv ? formatUpcomingTsv(rows) : formatUpcoming(rows, upcomingTexts(language)), {}};
}

} // namespace gw::cli
