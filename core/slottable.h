#pragma once
// Fills a table of numbered text slots from a file's lines, line k into slot
// k - 1, until the data or the table ends; lines past the table are ignored.

#include "textrules.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

template <std::size_t N> void readSlots(std::string_view bytes, std::array<std::string, N> &slots)
{
    LineReader reader(bytes);
    for (std::string &slot : slots) {
        if (reader.atEnd())
            break;
        slot = reader.next();
    }
}

// A table whose slots are the file's lines; nothing when it cannot be read.
template <class Table> Table tableFromBytes(std::string_view bytes)
{
    Table table;
    readSlots(bytes, table.slots);
    return table;
}

template <class Table> std::optional<Table> loadTable(const std::string &path)
{
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return tableFromBytes<Table>(*bytes);
}

} // namespace gw
