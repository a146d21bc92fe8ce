#include "desktop/pictureloader.h"

#include "core/files.h"
#include "desktop/picturedecoding.h"
#include "desktop/programmodule.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

#include <png.h>

namespace gw {

namespace {

using picturedecoding::CodecFormat;
using picturedecoding::DecodeFunction;
using picturedecoding::le16;
using picturedecoding::le32;
using picturedecoding::maxSide;
using picturedecoding::MemorySource;
using picturedecoding::sizeAllowed;

enum class Format { Bmp, Png, Jpeg, Jp2, J2k, Tiff, Other };

Format formatOf(const QByteArray &bytes)
{
    const auto starts = [&bytes](const char *magic, qsizetype length) {
        return bytes.size() >= length && std::memcmp(bytes.constData(), magic, size_t(length)) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return Format::Png;
    if (starts("\xff\xd8\xff", 3))
        return Format::Jpeg;
    if (starts("\x00\x00\x00\x0cjP  \r\n\x87\n", 12))
        return Format::Jp2;
    if (starts("\xff\x4f\xff\x51", 4))
        return Format::J2k;
    // Classic TIFF and BigTIFF, both byte orders.
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Format::Tiff;
    if (starts("BM", 2))
        return Format::Bmp;
    return Format::Other;
}

// ---- PNG (libpng) ----------------------------------------------------------

quint32 be32(const uchar *p)
{
    return qFromBigEndian<quint32>(p);
}

// Every chunk fits in the bytes left and the file reaches its end chunk; a
// length beyond the data is a lie that libpng would allocate for.
bool pngChunksComplete(const uchar *data, size_t size)
{
    size_t pos = 8;
    while (size - pos >= 12) {
        const quint32 length = be32(data + pos);
        if (length > 0x7fffffffu || length > size - pos - 12)
            return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0)
            return true;
        pos += size_t(length) + 12;
    }
    return false;
}

// libpng's allowance for one ancillary chunk (text, colour profile), inflated.
constexpr png_alloc_size_t pngChunkLimit = png_alloc_size_t(8) << 20;

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

void pngRead(png_structp png, png_bytep out, size_t count)
{
    auto *source = static_cast<MemorySource *>(png_get_io_ptr(png));
    if (count > source->size - source->pos)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp into this function: everything that needs
// cleaning up lives in the caller's objects.
bool readPng(PngReader &reader, MemorySource &source, QImage &image, const PictureLimits &limits)
{
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!reader.png)
        return false;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return false;
    if (setjmp(png_jmpbuf(reader.png)))
        return false;

    png_structp png = reader.png;
    png_infop info = reader.info;
    png_set_read_fn(png, &source, pngRead);
    png_set_user_limits(png, png_uint_32(maxSide), png_uint_32(maxSide));
    png_set_chunk_malloc_max(
        png, std::min<png_alloc_size_t>(pngChunkLimit, png_alloc_size_t(limits.maxLibraryBytes)));
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!sizeAllowed(width, height, limits))
        return false;

    // Everything becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_scale_16(png);
    const png_byte colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;

    image = QImage(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull())
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < int(height); ++y)
            png_read_row(png, image.scanLine(y), nullptr);
    }
    return true;
}

QImage decodePng(const QByteArray &bytes, const PictureLimits &limits)
{
    MemorySource source{reinterpret_cast<const uchar *>(bytes.constData()), size_t(bytes.size())};
    if (!pngChunksComplete(source.data, source.size))
        return {};
    PngReader reader;
    QImage image;
    if (!readPng(reader, source, image, limits))
        return {};
    return image;
}

// ---- BMP (Qt) --------------------------------------------------------------

// Walks RLE4/RLE8 data to its end-of-picture mark.
bool bmpRleComplete(const uchar *data, size_t size, size_t pos, bool rle4)
{
    while (pos + 2 <= size) {
        const uchar count = data[pos];
        const uchar code = data[pos + 1];
        pos += 2;
        if (count > 0)
            continue; // a run of one value
        if (code == 1)
            return true; // end of picture
        if (code == 0)
            continue; // end of line
        if (code == 2) {
            pos += 2; // move by dx, dy
            continue;
        }
        const size_t literal = rle4 ? (size_t(code) + 1) / 2 : code;
        pos += (literal + 1) & ~size_t(1); // padded to 16 bits
    }
    return false;
}

// Qt's reader shows a short file as a half-filled picture and allocates
// before it looks at the data, so the header is checked here first.
bool bmpAcceptable(const QByteArray &bytes, const PictureLimits &limits)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const auto size = size_t(bytes.size());
    if (size < 26)
        return false;
    const quint32 pixelsAt = le32(data + 10);
    const quint32 headerSize = le32(data + 14);
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = le16(data + 18);
        height = qint16(le16(data + 20));
        bitsPerPixel = le16(data + 24);
    } else if (headerSize >= 40 && size >= 14 + 40) {
        width = qint32(le32(data + 18));
        height = qint32(le32(data + 22));
        bitsPerPixel = le16(data + 28);
        compression = le32(data + 30);
    } else {
        return false;
    }
    height = std::abs(height); // negative: stored top-down
    if (!sizeAllowed(width, height, limits) || pixelsAt >= size)
        return false;
    switch (compression) {
    case 0: // BI_RGB
    case 3: // BI_BITFIELDS
    case 6: // BI_ALPHABITFIELDS
    {
        const qint64 lineBytes = (width * bitsPerPixel + 31) / 32 * 4;
        return lineBytes > 0 && qint64(pixelsAt) + lineBytes * height <= qint64(size);
    }
    case 1:
        return bitsPerPixel == 8 && bmpRleComplete(data, size, pixelsAt, false);
    case 2:
        return bitsPerPixel == 4 && bmpRleComplete(data, size, pixelsAt, true);
    default:
        return false;
    }
}

QImage decodeBmp(const QByteArray &bytes, const PictureLimits &limits)
{
    if (!bmpAcceptable(bytes, limits))
        return {};
    return QImage::fromData(bytes, "BMP");
}

// ---- The codec module ------------------------------------------------------

// Opened on the first picture of its formats.
ModuleFunction &codecModule()
{
    static ModuleFunction module(pictureCodecModuleName, picturedecoding::decodeFunctionName,
                                 "JPEG, JPEG 2000, TIFF and TGA pictures cannot be shown");
    return module;
}

// Null when the module is missing, as for bytes that do not decode.
QImage decodeByModule(CodecFormat format, const QByteArray &bytes, const PictureLimits &limits)
{
    QImage picture;
    if (const auto decode = reinterpret_cast<DecodeFunction>(codecModule().get()))
        decode(format, bytes, limits, picture);
    return picture;
}

} // namespace

QImage decodePicture(const QByteArray &bytes, const PictureLimits &limits)
{
    switch (formatOf(bytes)) {
    case Format::Png:
        return decodePng(bytes, limits);
    case Format::Jpeg:
        return decodeByModule(CodecFormat::Jpeg, bytes, limits);
    case Format::Jp2:
        return decodeByModule(CodecFormat::Jp2, bytes, limits);
    case Format::J2k:
        return decodeByModule(CodecFormat::J2k, bytes, limits);
    case Format::Tiff:
        return decodeByModule(CodecFormat::Tiff, bytes, limits);
    case Format::Bmp:
        return decodeBmp(bytes, limits);
    case Format::Other:
        break;
    }
    // TGA has no magic number, so it is what is left.
    return decodeByModule(CodecFormat::Tga, bytes, limits);
}

void setPictureCodecModule(const QString &path)
{
    codecModule().setPath(path);
}

namespace picturedecoding {

void useLinkedPictureCodecs(DecodeFunction decode)
{
    codecModule().setLinked(reinterpret_cast<void *>(decode));
}

} // namespace picturedecoding

QImage loadPicture(const QString &path, const PictureLimits &limits)
{
    // A regular file only: a device or a pipe is refused at once.
    const Loaded<std::string> bytes = readFileBytes(QFile::encodeName(path).toStdString(), pictureFileLimit);
    if (!bytes)
        return {};
    // Every decoder makes a picture of its own; none keeps pointing into the bytes.
    return decodePicture(QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size())), limits);
}

std::optional<QImage> loadPictureWithin(const QString &path, std::chrono::milliseconds deadline,
                                        const PictureLimits &limits)
{
    // The worker may outlive this call; it then drops its result.
    auto promise = std::make_shared<std::promise<QImage>>();
    std::future<QImage> result = promise->get_future();
    QThreadPool::globalInstance()->start(
        [promise, path, limits] { promise->set_value(loadPicture(path, limits)); });
    if (result.wait_for(deadline) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

void loadPictureLater(QObject *receiver, const QString &path, std::function<void(std::optional<QImage>)> done,
                      std::chrono::milliseconds deadline, const PictureLimits &limits)
{
    // Touched on the GUI thread only: whichever of the result and the deadline
    // comes first answers.
    struct Pending {
        std::function<void(std::optional<QImage>)> done;
        QPointer<QObject> receiver;
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(done), receiver});
    const auto answer = [pending](std::optional<QImage> picture) {
        if (!pending->done || !pending->receiver)
            return;
        const auto answerOnce = std::move(pending->done);
        pending->done = nullptr;
        answerOnce(std::move(picture));
    };
    QTimer::singleShot(deadline, receiver, [answer] { answer(std::nullopt); });
    QThreadPool::globalInstance()->start([answer, path, limits] {
        QImage picture = loadPicture(path, limits);
        // The application may be ending; then nobody is left to answer.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [answer, picture = std::move(picture)] { answer(picture); }, Qt::QueuedConnection);
    });
}

QImage scaledSquare(const QImage &image, int size)
{
    if (image.isNull() || size <= 0)
        return {};
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace gw
