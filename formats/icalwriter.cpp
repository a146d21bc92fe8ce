#include "formats/icalwriter.h"

#include <libical/ical.h>
#include <memory>

namespace gw::ical {

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

} // namespace

std::string writeCalendar(const CalendarData &data)
{
    icalerror_set_errors_are_fatal(0);
    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Gladwick//Birthdays//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));

    const icaltimetype stamp = icaltime_from_timet_with_zone(data.stamp, 0, icaltimezone_get_utc_timezone());
    for (const BirthdayEvent &birthday : data.events) {
        icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_component(calendar.get(), event);
        icalcomponent_add_property(event, icalproperty_new_uid(birthday.uid.c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));

        icaltimetype start = icaltime_null_date();
        start.year = birthday.year;
        start.month = birthday.month;
        start.day = birthday.day;
        start.is_date = 1;
        icalproperty *dtstart = icalproperty_new_dtstart(start);
        icalproperty_add_parameter(dtstart, icalparameter_new_value(ICAL_VALUE_DATE));
        icalcomponent_add_property(event, dtstart);

        // 29 February recurs on the last day of February, as the list counts it.
        const char *rule = (birthday.month == 2 && birthday.day == 29) ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"
                                                                       : "FREQ=YEARLY";
        icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule)));
        icalcomponent_add_property(event, icalproperty_new_summary(birthday.summary.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));

        icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(birthday.alarm.c_str()));
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.duration = icaldurationtype_null_duration();
        trigger.duration.days = static_cast<unsigned int>(data.leadDays > 0 ? data.leadDays : 0);
        trigger.duration.is_neg = data.leadDays > 0 ? 1 : 0;
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(event, alarm);
    }

    std::string text;
    if (char *written = icalcomponent_as_ical_string_r(calendar.get())) {
        text = written;
        icalmemory_free_buffer(written);
        if (!text.ends_with("\r\n"))
            text += "\r\n"; // RFC 5545 ends every line, the last one too
    }
    return text;
}

} // namespace gw::ical

extern "C" __attribute__((visibility("default"))) void
gladwick_write_calendar_1(const gw::ical::CalendarData &calendar, std::string &text)
{
    text = gw::ical::writeCalendar(calendar);
}
