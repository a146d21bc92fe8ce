// The published version file: its table, the version rule and display, and
// the change-list address taken apart as the fetch would.
#include "revscout/checkerdata.h"
#include "revscout/httpfetch.h"

#include "core/textrules.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace gw::revscout;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const PublishedVersion published = tableFromBytes<4>(bytes);
    if (published.linesRead > 4)
        std::abort();
    const std::string &version = published[published::version];
    if (isValidPublishedVersion(version)) {
        const std::int64_t number = gw::readNumber(version);
        if (number < 1 || number > 999 || versionDisplay(version).size() > 6)
            std::abort();
    }
    for (const std::size_t line : {published::downloadAddress, published::changeListAddress}) {
        const std::string &address = published[line];
        addressFilePart(address);
        if (const std::optional<HttpAddress> parsed = parseHttpAddress(address)) {
            if (parsed->host.empty() || parsed->port < 1 || parsed->port > 65535)
                std::abort();
            parsed->hostHeader();
            proxyApplies(*parsed);
        }
    }
    return 0;
}
