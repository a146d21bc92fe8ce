#include "formats/icalexport.h"

#include "formats/contactmapping.h"
#include "formats/textconvert.h"

#include <cstdint>
#include <cstdio>
#include <map>

namespace gw::ical {

namespace {

std::string filled(std::string_view pattern, std::string_view name)
{
    std::string out(pattern);
    if (const std::size_t at = out.find("%1"); at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

} // namespace

std::string entryUid(std::string_view name, int rank)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%016llx-%d@gladwick", static_cast<unsigned long long>(hash), rank);
    return text;
}

CalendarData calendarData(const BirthdayList &list, const ExportOptions &options)
{
    CalendarData calendar;
    calendar.leadDays = options.leadDays;
    calendar.stamp = options.stamp != 0 ? options.stamp : std::time(nullptr);
    std::map<std::string, int> seenNames;
    for (const BirthdayEntry &entry : list.entries) {
        const int rank = seenNames[entry.name]++;
        const std::optional<vcard::PartialDate> date = vcard::entryDate(entry);
        if (!date) {
            ++calendar.skipped;
            continue;
        }
        const std::string name = vcard::singleLine(vcard::toUtf8(entry.name, ""));
        BirthdayEvent &event = calendar.events.emplace_back();
        event.uid = entryUid(entry.name, rank);
        // A birthday without a year starts in a leap year, so that a 29 February
        // one has its first day; the summary names no age either way.
        event.year = date->year.value_or(2000);
        event.month = date->month;
        event.day = date->day;
        event.summary = filled(options.summaryTemplate, name);
        event.alarm = filled(options.alarmTemplate, name);
    }
    return calendar;
}

} // namespace gw::ical
