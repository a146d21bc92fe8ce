// The English texts of the slots from line 108 on, compiled in so that a
// language file written before a text existed still shows something readable.
// Keep each text the same as its line in data/language/English.txt.

#include "language.h"

#include <algorithm>
#include <utility>

namespace gw {

namespace {

struct NewText {
    Text slot;
    const char *english;
};

constexpr NewText compiledTexts[] = {
    {Text::ImportContactsAction, "Import contacts (vCard)…"},
    {Text::ExportCalendarAction, "Export calendar (iCalendar)…"},
    {Text::BelatedRemindersAction, "Remind me of birthdays I missed"},
    {Text::UpcomingToday, "today"},
    {Text::UpcomingTomorrow, "tomorrow"},
    {Text::UpcomingInDays, "in %1 days"},
    {Text::UpcomingTurns, "%1 turns %2"},
    {Text::BelatedYesterday, "The birthday was yesterday."},
    {Text::BelatedDaysAgo, "The birthday was %1 days ago."},
    {Text::BelatedAgeLabel, "Turned"},
    {Text::MonthShortJanuary, "Jan"},
    {Text::MonthShortFebruary, "Feb"},
    {Text::MonthShortMarch, "Mar"},
    {Text::MonthShortApril, "Apr"},
    {Text::MonthShortMay, "May"},
    {Text::MonthShortJune, "Jun"},
    {Text::MonthShortJuly, "Jul"},
    {Text::MonthShortAugust, "Aug"},
    {Text::MonthShortSeptember, "Sep"},
    {Text::MonthShortOctober, "Oct"},
    {Text::MonthShortNovember, "Nov"},
    {Text::MonthShortDecember, "Dec"},
    {Text::CommandNoSettings,
     "Gladwick has not been started yet (no settings in %1): start it once with the command gladwick."},
    {Text::CommandSettingsUnreadable, "The settings cannot be read: %1"},
    {Text::CommandNoList,
     "There is no birthday list yet (%1): start Gladwick once with the command gladwick."},
    {Text::CommandListUnreadable, "The birthday list cannot be read: %1"},
    {Text::SyncAction, "Address book sync…"},
    {Text::RestoreBackupAction, "Restore a backup…"},
    {Text::UndoAction, "Undo"},
    {Text::AddressNotOpened, "No program could open this address. Is a web browser set up? The address:"},
};

struct CompiledTable {
    std::vector<std::pair<int, std::string>> texts; // by slot
    std::vector<Text> slots;

    CompiledTable()
    {
        for (const NewText &t : compiledTexts)
            texts.emplace_back(slotOf(t.slot), t.english);
        std::sort(texts.begin(), texts.end());
        for (const auto &[slot, english] : texts)
            slots.push_back(static_cast<Text>(slot));
    }
};

const CompiledTable &compiled()
{
    static const CompiledTable table;
    return table;
}

} // namespace

const std::string &englishText(Text t)
{
    static const std::string empty;
    const auto &texts = compiled().texts;
    const auto found = std::lower_bound(texts.begin(), texts.end(), slotOf(t),
                                        [](const auto &entry, int slot) { return entry.first < slot; });
    return found != texts.end() && found->first == slotOf(t) ? found->second : empty;
}

const std::vector<Text> &newTexts()
{
    return compiled().slots;
}

} // namespace gw
