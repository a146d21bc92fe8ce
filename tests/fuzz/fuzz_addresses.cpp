// The two filters of addresses handed to the browser: the checker's download
// address and Gladwick's profile links. Whatever passes is http or https with a host.
#include "desktop/weblinks.h"
#include "revscout/checkerdesktop.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void mustBeWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const QUrl download = gw::revscout::webAddress(bytes);
    if (!download.isEmpty())
        mustBeWebAddress(download);
    const QString typed = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (const std::optional<QUrl> link = gw::browserAddress(typed))
        mustBeWebAddress(*link);
    return 0;
}
