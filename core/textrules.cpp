#include "textrules.h"

#include <algorithm>

namespace gw {

std::string_view LineReader::nextView()
{
    // Locals, not the members: the scan reads chars, which may alias anything,
    // so a member position would go to memory on every byte.
    const char *const begin = data_.data() + pos_;
    const char *const end = data_.data() + data_.size();
    const char *p = begin;
    while (p != end && *p != '\r' && *p != '\n' && *p != '\0')
        ++p;
    const std::string_view line(begin, static_cast<std::size_t>(p - begin));
    if (p != end) {
        const bool crlf = *p == '\r' && p + 1 != end && p[1] == '\n';
        p += crlf ? 2 : 1;
    }
    pos_ = static_cast<std::size_t>(p - data_.data());
    return line;
}

namespace {

int digitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

} // namespace

namespace {

struct Digits {
    bool negative = false;
    bool any = false;            // at least one digit was read
    std::uint64_t magnitude = 0; // wrapped like the unsigned 64-bit value
    bool overflowed = false;     // the true magnitude is 2^63 or more
};

Digits readDigits(std::string_view text)
{
    Digits out;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        out.negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    // magnitude * b + v stays below 2^63 exactly when magnitude < most, or
    // equals it and v <= lastDigit: one division per text, not per digit.
    const auto b = static_cast<std::uint64_t>(base);
    constexpr std::uint64_t largest = (std::uint64_t(1) << 63) - 1;
    const std::uint64_t most = largest / b;
    const std::uint64_t lastDigit = largest % b;
    if (base == 10) {
        // The usual case: 18 decimal digits stay below 2^63, so they need no check.
        const std::size_t unchecked = std::min(text.size(), i + 18);
        for (; i < unchecked && text[i] >= '0' && text[i] <= '9'; ++i) {
            out.magnitude = out.magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
            out.any = true;
        }
    }
    // Unsigned arithmetic wraps where a signed overflow would be undefined.
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0)
            break;
        const auto v = static_cast<std::uint64_t>(d);
        out.any = true;
        if (out.magnitude > most || (out.magnitude == most && v > lastDigit))
            out.overflowed = true;
        out.magnitude = out.magnitude * b + v;
    }
    return out;
}

} // namespace

std::int64_t readNumber(std::string_view text)
{
    const Digits digits = readDigits(text);
    std::uint64_t value = digits.magnitude;
    if (digits.negative)
        value = ~value + 1;
    return static_cast<std::int64_t>(value);
}

bool readsDigits(std::string_view text)
{
    return readDigits(text).any;
}

bool numberWithin(std::string_view text, std::int64_t low, std::int64_t high)
{
    const Digits digits = readDigits(text);
    if (digits.overflowed)
        return false;
    const auto magnitude = static_cast<std::int64_t>(digits.magnitude);
    const std::int64_t value = digits.negative ? -magnitude : magnitude;
    return value >= low && value <= high;
}

std::string_view withoutByteOrderMark(std::string_view bytes)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (bytes.starts_with(mark))
        bytes.remove_prefix(mark.size());
    return bytes;
}

} // namespace gw
