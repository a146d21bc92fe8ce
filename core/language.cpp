#include "language.h"

#include <algorithm>

#include "files.h"
#include "languagecodes.h"
#include "languagefiles.h"
#include "textrules.h"

namespace gw {

const std::string &LanguageTable::text(Text t) const
{
    static const std::string empty;
    const int line = lineIndexOf(t);
    if (line < 0)
        return empty;
    if (line < originalLineCount)
        return originalLines[static_cast<std::size_t>(line)];
    const auto later = static_cast<std::size_t>(line - originalLineCount);
    if (later < laterLines.size() && !laterLines[later].empty())
        return laterLines[later];
    return englishText(t);
}

std::int32_t LanguageTable::number(Text t) const
{
    // Pixel widths, which layouts add to window sizes: kept where no sum can overflow.
    return std::clamp<std::int32_t>(readInt32(text(t)), 0, maxWidth);
}

namespace {

// Each counting text with its lines for one and few.
struct CountingText {
    Text many;
    Text one;
    Text few;
};
constexpr CountingText countingTexts[] = {
    {Text::ImportSummary, Text::ImportSummaryOne, Text::ImportSummaryFew},
    {Text::ImportDone, Text::ImportDoneOne, Text::ImportDoneFew},
    {Text::ImportPicturesFailed, Text::ImportPicturesFailedOne, Text::ImportPicturesFailedFew},
    {Text::ExportDone, Text::ExportDoneOne, Text::ExportDoneFew},
    {Text::ExportSkipped, Text::ExportSkippedOne, Text::ExportSkippedFew},
    {Text::SyncConflicts, Text::SyncConflictsOne, Text::SyncConflictsFew},
    {Text::SyncSkipped, Text::SyncSkippedOne, Text::SyncSkippedFew},
    {Text::BackupRestored, Text::BackupRestoredOne, Text::BackupRestoredFew},
    {Text::SyncMassRemoval, Text::SyncMassRemovalOne, Text::SyncMassRemovalFew},
};

} // namespace

PluralForm pluralForm(std::string_view locale, std::int64_t n)
{
    const std::string_view language = languageOfLocale(locale);
    const std::int64_t units = n % 10;
    const std::int64_t tens = n % 100;
    if (language == "pl")
        return n == 1                                                 ? PluralForm::One
               : units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? PluralForm::Few
                                                                      : PluralForm::Many;
    // Portugal counts as English does; Brazil, as France, counts 0 as one.
    if (language == "fr" || (language == "pt" && locale.substr(0, 5) != "pt_PT"))
        return n == 0 || n == 1 ? PluralForm::One : PluralForm::Many;
    return n == 1 ? PluralForm::One : PluralForm::Many;
}

const std::string &LanguageTable::counted(Text t, std::int64_t n) const
{
    const PluralForm form = pluralForm(locale, n);
    for (const CountingText &c : countingTexts) {
        if (c.many != t || form == PluralForm::Many)
            continue;
        // A file's own form only: the English one would mix languages.
        const auto later = static_cast<std::size_t>(lineIndexOf(form == PluralForm::One ? c.one : c.few) -
                                                    originalLineCount);
        if (later < laterLines.size() && !laterLines[later].empty())
            return laterLines[later];
    }
    return text(t);
}

std::string fillDateForm(std::string_view form, int day, std::string_view monthName, std::optional<int> year)
{
    std::string out;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '3') {
            const char which = form[++i];
            out += which == '1'   ? std::to_string(day)
                   : which == '2' ? std::string(monthName)
                                  : (year ? std::to_string(*year) : std::string());
            continue;
        }
        out += form[i];
    }
    return out;
}

std::string LanguageTable::date(int day, int month, std::optional<int> year) const
{
    const std::string &monthName =
        month >= 1 && month <= 12 ? text(static_cast<Text>(lineIndexOf(Text::MonthShortJanuary) + month - 1))
                                  : std::string();
    return fillDateForm(text(year ? Text::DateForm : Text::DayMonthForm), day, monthName, year);
}

std::optional<LanguageTable> parseLanguage(std::string_view bytes)
{
    LanguageTable table;
    // A UTF-8 byte-order mark, as editors add, is not part of the first line.
    LineReader reader(withoutByteOrderMark(bytes));
    for (std::string &line : table.originalLines) {
        if (reader.atEnd())
            return table;
        line = reader.next();
    }
    // Views first: the texts are then made once each, never moved as the table grows.
    std::vector<std::string_view> later;
    while (!reader.atEnd() && table.originalLineCount + static_cast<int>(later.size()) < table.lineCapacity)
        later.push_back(reader.nextView());
    table.laterLines.assign(later.begin(), later.end());
    // Trailing empty lines are the reserved lines of later features: no need to keep them.
    while (!table.laterLines.empty() && table.laterLines.back().empty())
        table.laterLines.pop_back();
    return table;
}

std::optional<LanguageTable> loadLanguage(const std::string &path)
{
    const Loaded<std::string> bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    std::optional<LanguageTable> table = parseLanguage(*bytes);
    if (table) {
        const std::optional<std::string> name = languageNameOf(splitPath(path).file);
        table->locale = name ? localeOfLanguage(*name) : std::string_view();
    }
    return table;
}

} // namespace gw
