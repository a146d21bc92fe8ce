#pragma once
// When a birthday is due for a reminder, shared by Reminder's pass and the
// command line: pure functions of the stored texts and the day.

#include "core/calendar.h"

#include <optional>
#include <string_view>

namespace gw {

struct BirthdayEntry;

// Lead time in days for leadTimeIndex: 0,1,2,3,4,5,10,15,20; any other value 0.
int leadTimeDays(std::string_view leadTimeIndex);

// What one run does with one entry.
enum class DueAction {
    Rearm,  // outside the lead time: remindArmed becomes "1" for the coming birthday
    Remind, // inside it, reminder on and not dismissed: show the reminder
    None,   // inside it but switched off or dismissed
};

// remindOn and remindArmed count only as exactly "1".
bool remindable(std::string_view remindOn, std::string_view remindArmed);
DueAction dueAction(int daysLeft, int leadTime, std::string_view remindOn, std::string_view remindArmed);
DueAction dueAction(const BirthdayEntry &entry, const CalendarDate &today, int leadTime);

// The age a person reaches on the coming birthday: the new age on the day
// itself, otherwise one more than today's; none without a year.
std::optional<long long> comingAge(const BirthdayStatus &status);

// A birthday that passed while no run saw it.
struct BelatedBirthday {
    int daysAgo = 0;        // 1 = yesterday
    std::optional<int> age; // reached on that birthday; none without a year
    bool operator==(const BelatedBirthday &) const = default;
};

inline constexpr int belatedDaysLimit = 14;

// The birthday of the entry when it was counted on a day after lastRun and
// before today, at most belatedDaysLimit days ago, and the entry's reminder is
// on and armed (as read before the pass re-arms anything). Nothing without a
// last run.
std::optional<BelatedBirthday> belatedBirthday(const BirthdayEntry &entry,
                                               const std::optional<CalendarDate> &lastRun,
                                               const CalendarDate &today);

} // namespace gw
