#include "calendar.h"

#include "textrules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace gw {

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year))
        return 29;
    return days[month - 1];
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInYear(int year)
{
    return isLeapYear(year) ? 366 : 365;
}

int dayOfYear(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return 0;
    static constexpr int daysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return daysBefore[month - 1] + day + (month > 2 && isLeapYear(year) ? 1 : 0);
}

CalendarDate today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return {};
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

std::int64_t dayNumber(const CalendarDate &date)
{
    // Days from civil, counted in eras of 400 years from 1 March of year 0.
    const std::int64_t y = std::int64_t{date.year} - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t m = date.month;
    const std::int64_t dayOfEraYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfEraYear;
    return era * 146097 + dayOfEra - 719468;
}

CalendarDate dateOfDayNumber(std::int64_t number)
{
    const std::int64_t z = number + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfEraYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfEraYear + 2) / 153;
    const int day = static_cast<int>(dayOfEraYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {day, month, year};
}

CalendarDate addDays(const CalendarDate &date, int days)
{
    return dateOfDayNumber(dayNumber(date) + days);
}

std::string isoDate(const CalendarDate &date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

CalendarDate countedBirthday(int birthDay, int birthMonth, const CalendarDate &today)
{
    const int month = std::clamp(birthMonth, 1, 12);
    const int dayThisYear = std::clamp(birthDay, 1, daysInMonth(today.year, month));
    const bool notYetPassed = month > today.month || (month == today.month && dayThisYear >= today.day);
    if (notYetPassed)
        return {dayThisYear, month, today.year};
    const int year = today.year + 1;
    return {std::clamp(birthDay, 1, daysInMonth(year, month)), month, year};
}

bool yearKnown(std::string_view birthYear)
{
    return readsDigits(birthYear);
}

std::optional<int> knownYear(std::string_view birthYear)
{
    if (!yearKnown(birthYear))
        return std::nullopt;
    return readInt32(birthYear);
}

bool unknownLastLess(const std::optional<std::int32_t> &a, const std::optional<std::int32_t> &b)
{
    if (!a || !b)
        return a.has_value() && !b.has_value();
    return *a < *b;
}

BirthdayStatus birthdayStatus(int birthDay, int birthMonth, std::optional<int> birthYear,
                              const CalendarDate &today)
{
    BirthdayStatus status;

    // A day the month lacks this year (29 February in a common year, 31 April) counts as the
    // month's last day, and impossible months and days are pulled into range, so the count
    // always lands on a real day.
    const int month = std::clamp(birthMonth, 1, 12);
    const int day = std::clamp(birthDay, 1, daysInMonth(today.year, month));
    const int todayNumber = dayOfYear(today.year, today.month, today.day);
    const int birthdayNumber = dayOfYear(today.year, month, day);
    const bool later = month > today.month || (month == today.month && day > today.day);

    // The age goes up on the day the birthday is counted, so a 29 February birthday reaches its
    // new age on 28 February of a common year, the day the count says "today".
    // Stored years may be any 32-bit value; the difference wraps instead of overflowing.
    if (birthYear) {
        const std::int64_t age = std::int64_t{today.year} - *birthYear - (later ? 1 : 0);
        status.age = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(age)));
    }

    if (later) {
        status.daysLeft = birthdayNumber - todayNumber;
    } else {
        const int length = daysInYear(today.year);
        status.daysLeft = length - todayNumber + birthdayNumber;
        if (status.daysLeft == length)
            status.daysLeft = 0;
    }
    return status;
}

BirthdayStatus birthdayStatus(std::string_view birthDay, std::string_view birthMonth,
                              std::string_view birthYear, const CalendarDate &today)
{
    return birthdayStatus(readInt32(birthDay), readInt32(birthMonth), knownYear(birthYear), today);
}

} // namespace gw
