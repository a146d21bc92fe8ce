#!/usr/bin/env python3
"""Reads an iCalendar file with an independent parser (icalendar) and expands
each event's rule with dateutil; prints one JSON object per event."""
import datetime
import json
import sys

import icalendar
from dateutil import rrule

with open(sys.argv[1], 'rb') as f:
    calendar = icalendar.Calendar.from_ical(f.read())

for event in calendar.walk('VEVENT'):
    start = event.decoded('DTSTART')
    all_day = isinstance(start, datetime.date) and not isinstance(start, datetime.datetime)
    rule = event.get('RRULE').to_ical().decode()
    begin = datetime.datetime(start.year, start.month, start.day)
    dates = rrule.rrulestr(rule, dtstart=begin).between(
        datetime.datetime(2023, 1, 1), datetime.datetime(2024, 12, 31), inc=True)
    alarms = [a for a in event.walk('VALARM')]
    print(json.dumps({
        'uid': str(event.get('UID')),
        'summary': str(event.get('SUMMARY')),
        'allDay': all_day,
        'start': start.isoformat(),
        'transp': str(event.get('TRANSP')),
        'occurrences': [d.date().isoformat() for d in dates],
        'action': str(alarms[0].get('ACTION')) if alarms else '',
        'trigger': alarms[0].get('TRIGGER').to_ical().decode() if alarms else '',
        'description': str(alarms[0].get('DESCRIPTION')) if alarms else '',
    }, ensure_ascii=False))
