#pragma once
// The birthday list as an RFC 5545 calendar: one all-day yearly event per
// entry. The entries become plain events here; their text is written through
// libical (formats/icalwriter.h).

#include "core/birthdaylist.h"
#include "formats/icalwriter.h"

#include <ctime>
#include <string>

namespace gw::ical {

struct ExportOptions {
    std::string summaryTemplate = "%1's birthday"; // "%1" is the name
    std::string alarmTemplate = "%1's birthday";
    int leadDays = 0;      // the alarm this many days ahead; 0 on the day
    std::time_t stamp = 0; // DTSTAMP; 0 takes the current time
};

struct ExportResult {
    std::string calendar; // the .ics text, CR LF lines
    int exported = 0;
    int skipped = 0; // entries whose date cannot be a real date
};

// The entries with a real date as events; needs no libical.
CalendarData calendarData(const BirthdayList &list, const ExportOptions &options);

// For a program that links the writer (formats/icalwriter.cpp).
inline ExportResult exportCalendar(const BirthdayList &list, const ExportOptions &options)
{
    const CalendarData calendar = calendarData(list, options);
    return {writeCalendar(calendar), static_cast<int>(calendar.events.size()), calendar.skipped};
}

// Stable for the same name: a hash of it, and the rank among equal names.
std::string entryUid(std::string_view name, int rankAmongEqualNames);

} // namespace gw::ical
