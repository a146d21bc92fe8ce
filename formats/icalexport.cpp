#include "formats/icalexport.h"

#include "formats/contactmapping.h"
#include "formats/textconvert.h"

#include <cstdint>
#include <cstdio>
#include <libical/ical.h>
#include <map>
#include <memory>

namespace gw::ical {

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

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

ExportResult exportCalendar(const BirthdayList &list, const ExportOptions &options)
{
    icalerror_set_errors_are_fatal(0);
    ExportResult result;
    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Gladwick//Birthdays//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));

    const std::time_t now = options.stamp != 0 ? options.stamp : std::time(nullptr);
    const icaltimetype stamp = icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone());

    std::map<std::string, int> seenNames;
    for (const BirthdayEntry &entry : list.entries) {
        const int rank = seenNames[entry.name]++;
        const std::optional<vcard::PartialDate> date = vcard::entryDate(entry);
        if (!date) {
            ++result.skipped;
            continue;
        }
        const std::string name = vcard::singleLine(vcard::toUtf8(entry.name, ""));

        icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_component(calendar.get(), event);
        icalcomponent_add_property(event, icalproperty_new_uid(entryUid(entry.name, rank).c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));

        icaltimetype start = icaltime_null_date();
        start.year = *date->year;
        start.month = date->month;
        start.day = date->day;
        start.is_date = 1;
        icalproperty *dtstart = icalproperty_new_dtstart(start);
        icalproperty_add_parameter(dtstart, icalparameter_new_value(ICAL_VALUE_DATE));
        icalcomponent_add_property(event, dtstart);

        // 29 February recurs on the last day of February, as the list counts it.
        const char *rule =
            (date->month == 2 && date->day == 29) ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "FREQ=YEARLY";
        icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule)));
        const std::string summary = filled(options.summaryTemplate, name);
        icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));

        icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        const std::string description = filled(options.alarmTemplate, name);
        icalcomponent_add_property(alarm, icalproperty_new_description(description.c_str()));
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.duration = icaldurationtype_null_duration();
        trigger.duration.days = static_cast<unsigned int>(options.leadDays > 0 ? options.leadDays : 0);
        trigger.duration.is_neg = options.leadDays > 0 ? 1 : 0;
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(event, alarm);
        ++result.exported;
    }

    char *text = icalcomponent_as_ical_string_r(calendar.get());
    if (text) {
        result.calendar = text;
        icalmemory_free_buffer(text);
        if (!result.calendar.ends_with("\r\n"))
            result.calendar += "\r\n"; // RFC 5545 ends every line, the last one too
    }
    return result;
}

} // namespace gw::ical
