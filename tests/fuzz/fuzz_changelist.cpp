// The change list: at most 501 lines, each a line of the bytes.
#include "revscout/checkerdata.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const gw::revscout::ChangeList changes = gw::revscout::tableFromBytes<501>(bytes);
    if (changes.linesRead > 501)
        std::abort();
    std::size_t total = 0;
    for (std::size_t i = 0; i < changes.linesRead; ++i)
        total += changes[i].size();
    if (total > size)
        std::abort();
    return 0;
}
