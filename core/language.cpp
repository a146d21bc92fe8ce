#include "language.h"

#include <algorithm>

#include "files.h"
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
    return parseLanguage(*bytes);
}

} // namespace gw
