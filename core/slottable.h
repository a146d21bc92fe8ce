#pragma once
// Fills a table of numbered text slots from a file's lines, line k into slot
// k - 1, until the data or the table ends; lines past the table are ignored.

#include "textrules.h"

#include <array>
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

} // namespace gw
