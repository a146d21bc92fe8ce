#pragma once
// Date arithmetic shared by Gladwick and Reminder, so both give the same
// age and days left for the same entry on the same day.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

struct CalendarDate {
    int day = 1;
    int month = 1;
    int year = 1970;
    bool operator==(const CalendarDate &) const = default;
};

struct BirthdayStatus {
    std::optional<int> age; // none for a birthday without a year
    int daysLeft = 0;       // 0 = today, always 0 to 365
    bool operator==(const BirthdayStatus &) const = default;
};

bool isLeapYear(int year);
int daysInYear(int year);
int daysInMonth(int year, int month);        // month 1 to 12
int dayOfYear(int year, int month, int day); // 0 when the day does not exist

CalendarDate today(); // local wall-clock date

// Days since 1 January 1970 of a real date, and back; the calendar distance
// between two days is the difference of their numbers.
std::int64_t dayNumber(const CalendarDate &date);
CalendarDate dateOfDayNumber(std::int64_t number);
CalendarDate addDays(const CalendarDate &date, int days);
// "YYYY-MM-DD".
std::string isoDate(const CalendarDate &date);

// Today's date as the programs read it; tests replace it.
using Clock = std::function<CalendarDate()>;
inline Clock systemClock()
{
    return [] { return today(); };
}

// A stored birthYear is known when the number-reading rule finds a digit in
// it. An empty year, or one without digits, is a birthday without a year:
// its age is unknown, never the current year that the text would read as.
bool yearKnown(std::string_view birthYear);
std::optional<int> knownYear(std::string_view birthYear); // read as a 32-bit number

// Ascending order of years and ages where an unknown one follows every
// number: last when ascending, first when the order is reversed.
bool unknownLastLess(const std::optional<std::int32_t> &a, const std::optional<std::int32_t> &b);

BirthdayStatus birthdayStatus(int birthDay, int birthMonth, std::optional<int> birthYear,
                              const CalendarDate &today);
// The same from the stored texts, read by the number-reading rule.
BirthdayStatus birthdayStatus(std::string_view birthDay, std::string_view birthMonth,
                              std::string_view birthYear, const CalendarDate &today);

// The day on which the coming birthday (today's when it is today) is counted:
// 29 February falls on 28 February in a common year, an impossible stored day
// on its month's last. Its distance from today can differ by one from daysLeft
// across a year end, since daysLeft keeps this year's day numbers.
CalendarDate countedBirthday(int birthDay, int birthMonth, const CalendarDate &today);

} // namespace gw
