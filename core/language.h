#pragma once
// The line-numbered language file: 107 texts cited by slot number.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

struct LanguageTable {
    static constexpr int slotCount = 107;
    std::array<std::string, slotCount> slots;

    // Empty text for a slot out of range.
    const std::string &text(int slot) const;
    // The slot read by the number-reading rule as a 32-bit value (widths).
    std::int32_t number(int slot) const;
};

std::optional<LanguageTable> parseLanguage(std::string_view bytes); // lines past 107 ignored
std::optional<LanguageTable> loadLanguage(const std::string &path);

} // namespace gw
