#include "cli/clitexts.h"

#include "cli/upcoming.h"

namespace gw::cli {

UpcomingTexts upcomingTexts(const LanguageTable &)
{
    return {"today",
            "tomorrow",
            "in %1 days",
            "%1 turns %2",
            {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}};
}

UpcomingMessages upcomingMessages(const LanguageTable &)
{
    return {"Gladwick has not been started yet (no settings in %1): start it once with the command gladwick.",
            "The settings cannot be read: %1",
            "There is no birthday list yet (%1): start Gladwick once with the command gladwick.",
            "The birthday list cannot be read: %1"};
}

} // namespace gw::cli
