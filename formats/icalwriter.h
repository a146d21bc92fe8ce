#pragma once
// The calendar's text through libical, from plain data: the one part of the
// iCalendar export that needs libical. Gladwick opens it as a module
// (gladwick-calendar.so) on its first export, so that its start does not map
// libical; the tests and the benchmark link it.

#include <ctime>
#include <string>
#include <vector>

namespace gw::ical {

// One birthday: an all-day yearly event with a display alarm.
struct BirthdayEvent {
    std::string uid;
    int year = 0;
    int month = 0;
    int day = 0;
    std::string summary; // UTF-8, one line
    std::string alarm;   // the alarm's text
};

struct CalendarData {
    std::vector<BirthdayEvent> events;
    int leadDays = 0;      // the alarm this many days ahead; 0 on the day
    std::time_t stamp = 0; // DTSTAMP
    int skipped = 0;       // entries left out: their date cannot be a real date
};

// The .ics text, CR LF lines.
std::string writeCalendar(const CalendarData &calendar);

// The module's export, named writeFunctionName: writeCalendar into text.
using WriteFunction = void (*)(const CalendarData &calendar, std::string &text);
inline constexpr char writeFunctionName[] = "gladwick_write_calendar_1";

} // namespace gw::ical

extern "C" void gladwick_write_calendar_1(const gw::ical::CalendarData &calendar, std::string &text);
