#pragma once
// The birthday list as a table for spreadsheets: RFC 4180 comma-separated
// values in UTF-8, a header row and one row per entry with all its fields.

#include "core/birthdaylist.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace gw::csv {

// One record: the fields separated by commas, each in double quotes (a quote
// doubled) when it holds a comma, a quote, a line break or a blank at either
// end; ended by CR LF.
std::string record(const std::vector<std::string_view> &fields);

using FieldTitles = std::array<std::string, BirthdayEntry::fieldCount>;

// The header of the titles, then every entry's sixteen fields in the list
// file's order. Texts that are not UTF-8 are read as Windows-1252, as the
// other formats read them, so every byte stays readable.
std::string listTable(const BirthdayList &list, const FieldTitles &titles);

} // namespace gw::csv
