#pragma once
// gladwick --upcoming: the coming birthdays of the list for a terminal or a
// script, read with the same code and date rules as the windows.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"
#include "core/xdgfolders.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::cli {

struct UpcomingBirthday {
    int daysLeft = 0;  // the list's Days-left number
    CalendarDate date; // the day the birthday is counted on
    std::string name;
    std::optional<long long> age; // reached on that day; none without a year
};

// What the lines need of an entry: its name, and its birth date as the
// number-reading rule takes the stored texts.
struct DatedName {
    std::string_view name;
    int birthDay = 0;
    int birthMonth = 0;
    std::optional<int> birthYear; // none: a birthday without a year
};
// Every entry whose birthday is at most `days` ahead, soonest first (list order among equals).
std::vector<UpcomingBirthday> upcomingBirthdays(const std::vector<DatedName> &people,
                                                const CalendarDate &today, int days);
std::vector<UpcomingBirthday> upcomingBirthdays(const BirthdayList &list, const CalendarDate &today,
                                                int days);
// The four fields of every entry from a list file's bytes, read by the list's
// own reader; nothing when parseList would refuse the bytes. The views point
// into the bytes.
std::optional<std::vector<DatedName>> readDatedNames(std::string_view listBytes);

// The texts of the lines in the language of the settings.
struct UpcomingTexts {
    std::string today;
    std::string tomorrow;
    std::string inDays; // %1 the number
    std::string turns;  // %1 the name, %2 the age
    std::array<std::string, 12> months;
    std::string dayMonthForm; // %1 the day, %2 the month's name
};
UpcomingTexts upcomingTexts(const LanguageTable &language);

// Aligned columns: "in 4 days  28 Dec  Oliver Grant turns 36", and only the
// name for a birthday without a year.
std::string formatUpcoming(const std::vector<UpcomingBirthday> &rows, const UpcomingTexts &texts);
// daysLeft, YYYY-MM-DD, name, age separated by tabs; the age empty without a year.
std::string formatUpcomingTsv(const std::vector<UpcomingBirthday> &rows);

struct UpcomingRun {
    EnvironmentLookup env;
    std::string programFolder; // holds data/language
    CalendarDate today;
    std::optional<int> days;
    bool tsv = false;
};
struct UpcomingResult {
    int exitCode = 0;
    std::string out;
    std::string error; // one line, no line end
};
// Reads the settings and the list; never writes a file.
UpcomingResult runUpcoming(const UpcomingRun &run);

} // namespace gw::cli
