#include "gladwick/datecleaning.h"

#include "desktop/digits.h"

namespace gw {

long long digitsValue(const QString &digits)
{
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == u'0')
        ++first;
    const qsizetype length = digits.size() - first;
    if (length > 9)
        return 1'000'000'000LL; // beyond every bound these inputs have
    long long value = 0;
    for (qsizetype i = first; i < digits.size(); ++i)
        value = value * 10 + (digits.at(i).unicode() - u'0');
    return value;
}

QString cleanDateText(DatePart part, const QString &text)
{
    const QString digits = stripNonDigits(text);
    if (part == DatePart::Year) {
        if (digits.isEmpty())
            return QStringLiteral("1500");
        const long long year = digitsValue(digits);
        if (year < 1500)
            return QStringLiteral("1500");
        if (year > 3000)
            return QStringLiteral("3000");
        return digits;
    }
    const long long upper = part == DatePart::Day ? 31 : 12;
    if (digits.isEmpty())
        return QStringLiteral("1");
    const long long value = digitsValue(digits);
    if (value > upper)
        return QString::number(upper);
    if (value < 1)
        return QStringLiteral("1");
    if (digits.size() == 2 && digits.at(0) == u'0')
        return digits.mid(1);
    return digits;
}

std::optional<DatePart> partAfterToday(const CalendarDate &date, const CalendarDate &today)
{
    if (date.year != today.year)
        return date.year > today.year ? std::optional(DatePart::Year) : std::nullopt;
    if (date.month != today.month)
        return date.month > today.month ? std::optional(DatePart::Month) : std::nullopt;
    if (date.day > today.day)
        return DatePart::Day;
    return std::nullopt;
}

} // namespace gw
