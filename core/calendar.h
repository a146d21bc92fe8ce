#pragma once
// Date arithmetic shared by Gladwick and Reminder, so both give the same
// age and days left for the same entry on the same day.

#include <functional>
#include <string_view>

namespace gw {

struct CalendarDate {
    int day = 1;
    int month = 1;
    int year = 1970;
    bool operator==(const CalendarDate &) const = default;
};

struct BirthdayStatus {
    int age = 0;
    int daysLeft = 0; // 0 = today, always 0 to 365
    bool operator==(const BirthdayStatus &) const = default;
};

bool isLeapYear(int year);
int daysInYear(int year);
int dayOfYear(int year, int month, int day); // 0 when the day does not exist

CalendarDate today(); // local wall-clock date

// Today's date as the programs read it; tests replace it.
using Clock = std::function<CalendarDate()>;
inline Clock systemClock()
{
    return [] { return today(); };
}

BirthdayStatus birthdayStatus(int birthDay, int birthMonth, int birthYear, const CalendarDate &today);
// The same from the stored texts, read by the number-reading rule.
BirthdayStatus birthdayStatus(std::string_view birthDay, std::string_view birthMonth,
                              std::string_view birthYear, const CalendarDate &today);

} // namespace gw
