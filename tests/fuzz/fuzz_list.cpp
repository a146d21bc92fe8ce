// The list file: any bytes read without a crash; a list that reads is written
// back and reads again as the same list.
#include "core/birthdaylist.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const gw::Loaded<gw::BirthdayList> list = gw::parseList(bytes);
    if (!list)
        return 0;
    if (list->entryCount() > gw::BirthdayList::capacity)
        std::abort();
    const std::string written = gw::formatList(*list);
    const gw::Loaded<gw::BirthdayList> again = gw::parseList(written);
    // Fields holding a line break cannot come out of a file, so a round trip is exact.
    if (!again || gw::formatList(*again) != written)
        std::abort();
    return 0;
}
