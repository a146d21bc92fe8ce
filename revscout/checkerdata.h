#pragma once
// The checker's inputs: its command line, its text tables and the version
// rules. Texts are kept as the bytes read; widgets convert them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/slottable.h"

namespace gw::revscout {

enum class CheckerMode { Interactive, Automatic };

struct CheckerArguments {
    CheckerMode mode = CheckerMode::Interactive;
    std::string languageName = "English";
};

// args[0] is the program itself; args[1] the mode ("1" automatic, anything
// else interactive), args[2] the language name ("English" when absent or empty).
CheckerArguments parseArguments(const std::vector<std::string> &args);

// Fixed-size table of text slots, filled from a file one line a slot. Lines
// beyond the table are dropped.
template <std::size_t N> struct TextTable {
    static constexpr std::size_t slotCount = N;
    std::array<std::string, N> slots;
    std::size_t linesRead = 0;

    const std::string &operator[](std::size_t i) const { return slots[i]; }
    std::string &operator[](std::size_t i) { return slots[i]; }
};

// The table read from bytes by core's slot-table rule; no byte-order mark is
// recognised in the checker's files: one stays in front of the first line.
template <std::size_t N> TextTable<N> tableFromBytes(std::string_view bytes)
{
    TextTable<N> table;
    table.linesRead = readSlots(bytes, table.slots);
    return table;
}

// Nothing when the file cannot be read (missing, no regular file, too large).
template <std::size_t N> std::optional<TextTable<N>> loadTable(const std::string &path)
{
    const Loaded<std::string> bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return tableFromBytes<N>(*bytes);
}

using CheckerLanguage = TextTable<51>;
using LocalVersion = TextTable<4>;     // 0 product name, 1 installed version, 2 version file address
using PublishedVersion = TextTable<4>; // 0 version, 1 download address, 2 change-list address or "NONE"
using ChangeList = TextTable<501>;

namespace local {
inline constexpr std::size_t productName = 0;
inline constexpr std::size_t installedVersion = 1;
inline constexpr std::size_t versionFileAddress = 2;
} // namespace local

namespace published {
inline constexpr std::size_t version = 0;
inline constexpr std::size_t downloadAddress = 1;
inline constexpr std::size_t changeListAddress = 2;
} // namespace published

inline constexpr std::string_view noChangeList = "NONE";

// "language/" + name + ".txt", relative to the current folder.
std::string languageFilePath(const std::string &languageName);
inline constexpr const char *localVersionFile = "localversion.txt";

// A published version is at most three characters and reads as 1 to 999.
bool isValidPublishedVersion(std::string_view version);

// "v." + first character + "." + the second and third: "102" is "v.1.02".
std::string versionDisplay(std::string_view version);

} // namespace gw::revscout
