// A language file: every text and every width read without a crash; widths
// stay in the range the layouts can add without overflow.
#include "core/language.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::optional<gw::LanguageTable> table = gw::parseLanguage(bytes);
    if (!table)
        return 0;
    for (int slot = -1; slot < 300; ++slot) {
        const auto t = static_cast<gw::Text>(slot);
        (void)table->text(t);
        const std::int32_t width = table->number(t);
        if (width < 0 || width > gw::LanguageTable::maxWidth)
            std::abort();
    }
    return 0;
}
