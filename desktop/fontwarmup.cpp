#include "desktop/fontwarmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace gw {

FontConfigWarmUp::FontConfigWarmUp()
{
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread to spare: Qt loads the configuration itself, as always.
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace gw
