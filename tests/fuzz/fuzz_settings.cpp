// The settings file: any bytes read; both programs' writes keep 14 lines.
#include "core/duerule.h"
#include "core/settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::optional<gw::Settings> settings = gw::parseSettings(bytes);
    if (!settings)
        return 0;
    (void)gw::leadTimeDays((*settings)[gw::Settings::LeadTimeIndex]);
    for (int slot = 0; slot < gw::Settings::slotCount - 1; ++slot)
        settings->number(static_cast<gw::Settings::Slot>(slot));
    const std::string reminder = gw::formatSettingsReminder(*settings);
    const std::string gladwick = gw::formatSettingsGladwick(*settings, {-32000, 2147483647, 0, -1});
    for (const std::string *written : {&reminder, &gladwick}) {
        // Thirteen line ends, unless a slot itself held one (it cannot after a read).
        if (std::count(written->begin(), written->end(), '\n') != 13)
            std::abort();
    }
    return 0;
}
