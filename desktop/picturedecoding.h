#pragma once
// What the picture loader shares with its codec module (picturecodecs.cpp):
// the size rules, a reader of bytes in memory and the one function the
// module exports.

#include "desktop/pictureloader.h"

#include <QtEndian>

#include <cstddef>

namespace gw::picturedecoding {

// A hostile header must not make us allocate gigabytes.
inline constexpr qint64 maxSide = 16384;
inline constexpr qint64 maxPixels = 100'000'000;

// The picture as the file declares it: sides within bounds.
inline bool sizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
}

// The decoded picture, at 4 bytes a pixel, within the budget too.
inline bool sizeAllowed(qint64 width, qint64 height, const PictureLimits &limits)
{
    return sizeAllowed(width, height) && width * height * 4 <= limits.maxPictureBytes;
}

struct MemorySource {
    const uchar *data;
    size_t size;
    size_t pos = 0;
};

inline quint16 le16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}
inline quint32 le32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

// The formats of the module. TGA has no magic number: it is what bytes of no
// other format are tried as.
enum class CodecFormat { Jpeg, Jp2, J2k, Tiff, Tga };

// Decodes bytes of the format into picture, which stays null when they
// cannot be decoded within the limits.
using DecodeFunction = void (*)(CodecFormat format, const QByteArray &bytes, const PictureLimits &limits,
                                QImage &picture);
inline constexpr char decodeFunctionName[] = "gladwick_decode_picture_1";

// For a program that links picturecodecs.cpp in rather than open the module
// (the fuzz target, the memory probe).
void useLinkedPictureCodecs(DecodeFunction decode);

} // namespace gw::picturedecoding

// The module's export, named decodeFunctionName.
extern "C" void gladwick_decode_picture_1(gw::picturedecoding::CodecFormat format, const QByteArray &bytes,
                                          const gw::PictureLimits &limits, QImage &picture);
