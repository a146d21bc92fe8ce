#include "language.h"

#include "slottable.h"
#include "textrules.h"

namespace gw {

const std::string &LanguageTable::text(int slot) const
{
    static const std::string empty;
    if (slot < 0 || slot >= slotCount)
        return empty;
    return slots[static_cast<std::size_t>(slot)];
}

std::int32_t LanguageTable::number(int slot) const
{
    return readInt32(text(slot));
}

std::optional<LanguageTable> parseLanguage(std::string_view bytes)
{
    return tableFromBytes<LanguageTable>(bytes);
}

std::optional<LanguageTable> loadLanguage(const std::string &path)
{
    return loadTable<LanguageTable>(path);
}

} // namespace gw
