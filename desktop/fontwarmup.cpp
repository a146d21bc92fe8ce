#include "desktop/fontwarmup.h"

#include "desktop/fonts.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace gw {

FontConfigWarmUp::FontConfigWarmUp(QStringList faces)
{
    try {
        thread_ = std::thread([faces = std::move(faces)] {
            FcInit();
            resolveFontFaces(faces);
        });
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
