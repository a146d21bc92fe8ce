#pragma once
// Fills a table of numbered text slots from a file's lines, line k into slot
// k - 1, until the data or the table ends; lines past the table are ignored.

#include "files.h"
#include "textrules.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

// Returns the number of lines read: a terminator after the last line adds no
// empty line, and empty data has none.
template <std::size_t N> std::size_t readSlots(std::string_view bytes, std::array<std::string, N> &slots)
{
    LineReader reader(bytes);
    std::size_t read = 0;
    for (std::string &slot : slots) {
        if (reader.atEnd())
            break;
        slot = reader.next();
        ++read;
    }
    return read;
}

// A table of Gladwick and Reminder (settings, language) from a file's bytes: a
// UTF-8 byte-order mark, as editors add, is not part of the first line.
template <class Table> Table tableFromBytes(std::string_view bytes)
{
    Table table;
    readSlots(withoutByteOrderMark(bytes), table.slots);
    return table;
}

// Nothing when the file cannot be read (missing, no regular file, too large).
template <class Table> std::optional<Table> loadTable(const std::string &path)
{
    const Loaded<std::string> bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return tableFromBytes<Table>(*bytes);
}

} // namespace gw
