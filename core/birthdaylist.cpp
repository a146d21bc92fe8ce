#include "birthdaylist.h"

#include "calendar.h"
#include "files.h"
#include "textrules.h"

namespace gw {

namespace {

// The fields in the order of the list file.
constexpr std::array<std::string BirthdayEntry::*, BirthdayEntry::fieldCount> fieldMembers = {
    &BirthdayEntry::name,         &BirthdayEntry::birthDay,       &BirthdayEntry::birthMonth,
    &BirthdayEntry::birthYear,    &BirthdayEntry::remindOn,       &BirthdayEntry::remindArmed,
    &BirthdayEntry::picturePath,  &BirthdayEntry::contactField1,  &BirthdayEntry::contactField2,
    &BirthdayEntry::contactLine1, &BirthdayEntry::contactLine2,   &BirthdayEntry::contactLine3,
    &BirthdayEntry::facebookLink, &BirthdayEntry::googlePlusLink, &BirthdayEntry::twitterLink,
    &BirthdayEntry::giftIdeas,
};

constexpr std::string_view lineEnd = "\r\n";

} // namespace

std::string &BirthdayEntry::field(int f)
{
    return this->*fieldMembers.at(static_cast<std::size_t>(f));
}

const std::string &BirthdayEntry::field(int f) const
{
    return this->*fieldMembers.at(static_cast<std::size_t>(f));
}

std::string shownBirthDate(const BirthdayEntry &entry)
{
    return entry.birthDay + '.' + entry.birthMonth + '.' +
           (yearKnown(entry.birthYear) ? entry.birthYear : "");
}

std::size_t fieldLimit(int field)
{
    switch (field) {
    case BirthdayEntry::Name:
    case BirthdayEntry::ContactField1:
    case BirthdayEntry::ContactField2:
        return std::size_t(1) << 10;
    case BirthdayEntry::BirthDay:
    case BirthdayEntry::BirthMonth:
    case BirthdayEntry::BirthYear:
    case BirthdayEntry::RemindOn:
    case BirthdayEntry::RemindArmed:
        return 16;
    case BirthdayEntry::ContactLine1:
    case BirthdayEntry::ContactLine2:
    case BirthdayEntry::ContactLine3:
    case BirthdayEntry::GiftIdeas:
        return std::size_t(64) << 10;
    default: // the picture's path and the three addresses
        return std::size_t(4) << 10;
    }
}

bool cutToFieldLimits(BirthdayEntry &entry)
{
    bool cut = false;
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f) {
        std::string &text = entry.field(f);
        std::size_t end = fieldLimit(f);
        if (text.size() <= end)
            continue;
        // Back to the start of a character: continuation bytes are 10xxxxxx.
        for (std::size_t back = 0;
             back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back)
            --end;
        text.resize(end);
        cut = true;
    }
    return cut;
}

std::optional<int> findEntryByName(const BirthdayList &list, std::string_view name)
{
    for (int i = list.entryCount() - 1; i >= 0; --i) {
        if (list.entries[static_cast<std::size_t>(i)].name == name)
            return i;
    }
    return std::nullopt;
}

void appendEntry(BirthdayList &list, const BirthdayEntry &entry)
{
    // A list past capacity could not be read back; the callers check first.
    if (list.entryCount() >= BirthdayList::capacity)
        return;
    list.entries.push_back(entry);
}

void replaceEntry(BirthdayList &list, int index, const BirthdayEntry &entry)
{
    if (index < 0 || index >= list.entryCount())
        return;
    list.entries[static_cast<std::size_t>(index)] = entry;
}

void deleteEntry(BirthdayList &list, int index)
{
    if (index < 0 || index >= list.entryCount())
        return;
    list.entries.erase(list.entries.begin() + index);
}

void clearList(BirthdayList &list)
{
    list.entries.clear();
}

std::string formatList(const BirthdayList &list)
{
    std::size_t size = 8;
    for (const BirthdayEntry &e : list.entries) {
        for (auto member : fieldMembers)
            size += (e.*member).size() + lineEnd.size();
    }
    std::string out;
    out.reserve(size);
    out += std::to_string(list.entryCount());
    out += lineEnd;
    const std::size_t count = list.entries.size();
    for (std::size_t f = 0; f < fieldMembers.size(); ++f) {
        const bool lastBlock = f + 1 == fieldMembers.size();
        for (std::size_t i = 0; i < count; ++i) {
            out += list.entries[i].*fieldMembers[f];
            if (!lastBlock || i + 1 < count)
                out += lineEnd;
        }
    }
    return out;
}

namespace {

// The lines of a text as the line-reading rule splits them (a text ending in
// a line end has an empty last line); nothing when it holds a zero byte,
// which no list this program writes holds.
std::optional<std::size_t> countLines(std::string_view text)
{
    std::size_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            return std::nullopt;
        if (c == '\r') {
            ++lines;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            ++lines;
        }
    }
    return lines;
}

// Ends in an empty line: after a line end, or nothing at all.
bool endsInEmptyLine(std::string_view text)
{
    return text.empty() || text.back() == '\r' || text.back() == '\n';
}

} // namespace

Loaded<ListFieldReader> ListFieldReader::open(std::string_view bytes)
{
    const std::string_view text = withoutByteOrderMark(bytes);
    LineReader reader(text);
    const std::string_view countLine = reader.nextView();
    if (!numberWithin(countLine, 0, BirthdayList::capacity))
        return Status{StatusCode::CannotHold, "count"};
    const std::int32_t count = readInt32(countLine);
    // A file whose lines do not fit its count would be read shifted, and
    // written back scrambled; one empty line at the end is what editors add.
    const std::optional<std::size_t> lines = countLines(text);
    if (!lines)
        return Status{StatusCode::CannotHold, "zero byte"};
    const std::size_t expected = 1 + std::size_t(BirthdayEntry::fieldCount) * static_cast<std::size_t>(count);
    if (*lines != expected && !(*lines == expected + 1 && endsInEmptyLine(text)))
        return Status{StatusCode::CannotHold, "lines do not fit the count"};
    return ListFieldReader(reader, count);
}

Loaded<BirthdayList> parseList(std::string_view bytes)
{
    Loaded<ListFieldReader> fields = ListFieldReader::open(bytes);
    if (!fields)
        return fields.status;
    BirthdayList list;
    list.entries.resize(static_cast<std::size_t>(fields->entryCount()));
    for (auto member : fieldMembers) {
        for (BirthdayEntry &e : list.entries)
            (e.*member).assign(fields->next());
    }
    return list;
}

Loaded<BirthdayList> loadList(const std::string &path)
{
    const Loaded<std::string> bytes = readFileBytes(path);
    if (!bytes)
        return bytes.status;
    return parseList(*bytes);
}

bool saveList(const std::string &path, const BirthdayList &list)
{
    // A file past the read limit would make every program refuse the list.
    const std::string bytes = formatList(list);
    return bytes.size() <= textFileLimit && writeFileAtomically(path, bytes);
}

} // namespace gw
