#include "core/duerule.h"

#include "core/birthdaylist.h"
#include "core/textrules.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace gw {

int leadTimeDays(std::string_view leadTimeIndex)
{
    static constexpr int days[] = {0, 1, 2, 3, 4, 5, 10, 15, 20};
    const std::int64_t index = readNumber(leadTimeIndex);
    if (index < 0 || index >= static_cast<std::int64_t>(std::size(days)))
        return 0;
    return days[index];
}

bool remindable(std::string_view remindOn, std::string_view remindArmed)
{
    return remindOn == "1" && remindArmed == "1";
}

DueAction dueAction(int daysLeft, int leadTime, std::string_view remindOn, std::string_view remindArmed)
{
    if (daysLeft > leadTime)
        return DueAction::Rearm;
    return remindable(remindOn, remindArmed) ? DueAction::Remind : DueAction::None;
}

DueAction dueAction(const BirthdayEntry &entry, const CalendarDate &today, int leadTime)
{
    const BirthdayStatus status = birthdayStatus(entry.birthDay, entry.birthMonth, entry.birthYear, today);
    return dueAction(status.daysLeft, leadTime, entry.remindOn, entry.remindArmed);
}

std::optional<long long> comingAge(const BirthdayStatus &status)
{
    if (!status.age)
        return std::nullopt;
    return status.daysLeft == 0 ? *status.age : static_cast<long long>(*status.age) + 1;
}

std::optional<BelatedBirthday> belatedBirthday(const BirthdayEntry &entry,
                                               const std::optional<CalendarDate> &lastRun,
                                               const CalendarDate &today)
{
    if (!lastRun || !remindable(entry.remindOn, entry.remindArmed))
        return std::nullopt;
    const std::int64_t sinceLastRun = dayNumber(today) - dayNumber(*lastRun);
    const int days = static_cast<int>(std::clamp<std::int64_t>(sinceLastRun - 1, 0, belatedDaysLimit));
    const int birthDay = readInt32(entry.birthDay);
    const int birthMonth = readInt32(entry.birthMonth);
    const std::optional<int> birthYear = knownYear(entry.birthYear);
    for (int ago = 1; ago <= days; ++ago) {
        const BirthdayStatus then = birthdayStatus(birthDay, birthMonth, birthYear, addDays(today, -ago));
        if (then.daysLeft == 0)
            return BelatedBirthday{ago, then.age};
    }
    return std::nullopt;
}

} // namespace gw
