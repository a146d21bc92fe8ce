// The picture loader on any bytes, at full resolution and as for display:
// no crash, no sanitizer report, nothing larger than the budget allows. The
// codecs are linked in rather than opened as the module.
#include "desktop/picturedecoding.h"
#include "desktop/pictureloader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gw::picturedecoding::useLinkedPictureCodecs(&gladwick_decode_picture_1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const int side : {0, gw::pictureDisplaySide}) {
        gw::PictureLimits limits;
        limits.displaySide = side;
        const QImage image = gw::decodePicture(bytes, limits);
        if (!image.isNull() && qint64(image.width()) * image.height() * 4 > limits.maxPictureBytes)
            std::abort();
    }
    return 0;
}
