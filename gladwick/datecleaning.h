#pragma once
// The editor's date inputs take any typed text; these rules bring each one
// back to a day, month or year the list can hold.

#include "core/calendar.h"

#include <QString>
#include <optional>

namespace gw {

enum class DatePart { Day, Month, Year };

// Digits only, then bounded: a day to 1..31, a month to 1..12 (empty and 0
// give 1, "01" to "09" lose their zero), a year to 1500..3000 (empty gives
// 1500; its leading zeros stay).
QString cleanDateText(DatePart part, const QString &text);

// The plain value of a digits-only text; texts too long for a day, month or
// year read as a large value rather than wrapping around.
long long digitsValue(const QString &digits);

// The first part (year, else month, else day) that puts the date after
// today; nothing when the date is today or earlier.
std::optional<DatePart> partAfterToday(const CalendarDate &date, const CalendarDate &today);

} // namespace gw
