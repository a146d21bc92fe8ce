#pragma once
// The checker's language table by role: one line a slot, lines 0 to 47 used.

#include <array>
#include <cstddef>
#include <optional>

namespace gw::revscout {

enum class CheckerText : std::size_t {
    ErrorHeading = 0, // start-up message boxes; first result line of most stops
    LocalVersionMissing = 1,
    ProductFontMissing = 2, // font 0
    HeaderFontMissing = 3,  // font 1
    OtherFontMissing = 4,   // font 2 or font 3
    MessageHeading = 5,
    NetworkStop1 = 6, // stop code 0, three lines each
    NetworkStop2 = 7,
    NetworkStop3 = 8,
    VersionFetchStop1 = 9,
    VersionFetchStop2 = 10,
    VersionFetchStop3 = 11,
    VersionReadStop1 = 12,
    VersionReadStop2 = 13,
    VersionReadStop3 = 14,
    VersionInvalidStop1 = 15,
    VersionInvalidStop2 = 16,
    VersionInvalidStop3 = 17,
    UpToDateStop1 = 18,
    UpToDateStop2 = 19,
    UpToDateStop3 = 20,
    ChangeListFetchStop1 = 21,
    ChangeListFetchStop2 = 22,
    ChangeListFetchStop3 = 23,
    ChangeListReadStop1 = 24,
    ChangeListReadStop2 = 25,
    ChangeListReadStop3 = 26,
    NewVersion1 = 27, // four lines
    NewVersion2 = 28,
    NewVersion3 = 29,
    NewVersion4 = 30,
    Introduction1 = 31, // shown before the check
    Introduction2 = 32,
    ProgressHeading = 33, // also the first part of every step caption
    StepNewVersionFound = 34,
    StepStarting = 35, // phases 0 to 6
    StepFetchingVersion = 36,
    StepReadingVersion = 37,
    StepCheckingVersion = 38,
    StepComparing = 39,
    StepFetchingChangeList = 40,
    StepReadingChangeList = 41,
    InstalledVersionLabel = 42,
    PublishedVersionLabel = 43,
    ChangeListHeading = 44,
    StartCheckCaption = 45,
    DownloadCaption = 46,
    CloseCaption = 47,
};

constexpr std::size_t lineOf(CheckerText t)
{
    return static_cast<std::size_t>(t);
}

// The step caption of phases 0 to 6; nothing for another phase.
constexpr std::optional<CheckerText> stepText(int phase)
{
    if (phase < 0 || phase > 6)
        return std::nullopt;
    return static_cast<CheckerText>(lineOf(CheckerText::StepStarting) + static_cast<std::size_t>(phase));
}

// The three result lines of stop codes 0 to 6.
constexpr std::array<CheckerText, 3> stopTexts(int code)
{
    const std::size_t first = lineOf(CheckerText::NetworkStop1) + 3 * static_cast<std::size_t>(code);
    return {static_cast<CheckerText>(first), static_cast<CheckerText>(first + 1),
            static_cast<CheckerText>(first + 2)};
}

// The message that tells which font cannot be created.
constexpr CheckerText fontFailureText(int failedFont)
{
    return failedFont == 0   ? CheckerText::ProductFontMissing
           : failedFont == 1 ? CheckerText::HeaderFontMissing
                             : CheckerText::OtherFontMissing;
}

} // namespace gw::revscout
