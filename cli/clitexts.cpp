#include "cli/clitexts.h"

#include "cli/upcoming.h"

namespace gw::cli {

UpcomingTexts upcomingTexts(const LanguageTable &language)
{
    UpcomingTexts texts{language.text(Text::UpcomingToday),
                        language.text(Text::UpcomingTomorrow),
                        language.text(Text::UpcomingInDays),
                        language.text(Text::UpcomingTurns),
                        {},
                        language.text(Text::DayMonthForm)};
    for (int m = 0; m < 12; ++m)
        texts.months[static_cast<std::size_t>(m)] =
            language.text(static_cast<Text>(lineIndexOf(Text::MonthShortJanuary) + m));
    return texts;
}

UpcomingMessages upcomingMessages(const LanguageTable &language)
{
    return {language.text(Text::CommandNoSettings), language.text(Text::CommandSettingsUnreadable),
            language.text(Text::CommandNoList), language.text(Text::CommandListUnreadable)};
}

} // namespace gw::cli
