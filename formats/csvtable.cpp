#include "formats/csvtable.h"

#include "formats/textconvert.h"

namespace gw::csv {

namespace {

bool needsQuotes(std::string_view field)
{
    return field.find_first_of(",\"\r\n") != std::string_view::npos ||
           (!field.empty() &&
            (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' || field.back() == '\t'));
}

} // namespace

std::string record(const std::vector<std::string_view> &fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const std::string_view field = fields[i];
        if (!needsQuotes(field)) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
    return out;
}

std::string listTable(const BirthdayList &list, const FieldTitles &titles)
{
    std::vector<std::string_view> fields(titles.begin(), titles.end());
    std::string out = record(fields);
    std::array<std::string, BirthdayEntry::fieldCount> texts;
    for (const BirthdayEntry &entry : list.entries) {
        for (int f = 0; f < BirthdayEntry::fieldCount; ++f) {
            const auto i = static_cast<std::size_t>(f);
            texts[i] = vcard::toUtf8(entry.field(f), {});
            fields[i] = texts[i];
        }
        out += record(fields);
    }
    return out;
}

} // namespace gw::csv
