// JPEG (libjpeg), TIFF (libtiff), JPEG 2000 (OpenJPEG) and TGA (stb_image):
// the decoders of the module that the picture loader opens on the first such
// picture, so that a program showing only PNG and BMP pictures never maps
// their libraries. One export, gladwick_decode_picture_1; the limits and
// the format are the loader's.
#include "desktop/picturedecoding.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
// jpeglib.h needs <cstdio> before it; jerror.h after it.
#include <jerror.h>
#include <openjpeg.h>
#include <tiffio.h>

// Only stb's TGA reader, compiled here with internal linkage so that it
// cannot pick any of stb's other formats for bytes without a magic number.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace gw {

namespace {

using picturedecoding::le16;
using picturedecoding::MemorySource;
using picturedecoding::sizeAllowed;

// The largest power-of-two reduction, at most 2^maxSteps, that keeps the
// shorter side at twice the display size or more; 0 for full resolution.
int reductionSteps(qint64 width, qint64 height, const PictureLimits &limits, int maxSteps)
{
    if (limits.displaySide <= 0)
        return 0;
    const qint64 shorter = std::min(width, height);
    int steps = 0;
    while (steps < maxSteps && (shorter >> (steps + 1)) >= 2 * qint64(limits.displaySide))
        ++steps;
    return steps;
}

// ---- JPEG (libjpeg) --------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager; // first, so that cinfo->err points at the whole struct
    std::jmp_buf jump;
    bool truncated = false;
};

struct JpegReader {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    bool created = false;
    ~JpegReader()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

// The default handler would end the program.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    // libjpeg pads data that ends early (the file's end, or a marker in the
    // middle of a scan) and goes on with grey; we want no half picture, and
    // no time spent decoding the grey.
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        auto *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
        errors->truncated = true;
        std::longjmp(errors->jump, 1);
    }
}

void jpegOutputMessage(j_common_ptr) {}

// Adobe's CMYK JPEGs store inverted inks; others store them plain.
void cmykToRgb(uchar *line, int width, bool inverted)
{
    auto *out = reinterpret_cast<QRgb *>(line);
    for (int x = 0; x < width; ++x) {
        const uchar *p = line + 4 * x;
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// libjpeg reports errors by longjmp into this function (see readPng).
bool readJpeg(JpegReader &reader, const QByteArray &bytes, QImage &image, const PictureLimits &limits)
{
    jpeg_decompress_struct &cinfo = reader.cinfo;
    cinfo.err = jpeg_std_error(&reader.errors.manager);
    reader.errors.manager.error_exit = jpegErrorExit;
    reader.errors.manager.emit_message = jpegEmitMessage;
    reader.errors.manager.output_message = jpegOutputMessage;
    if (setjmp(reader.errors.jump))
        return false;

    jpeg_create_decompress(&cinfo);
    reader.created = true;
    // Without a backing store libjpeg fails rather than go past this, e.g. for
    // the coefficients a progressive picture holds in full.
    cinfo.mem->max_memory_to_use = long(std::min<qint64>(limits.maxLibraryBytes, LONG_MAX));
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height))
        return false;
    // libjpeg scales by 1/2, 1/4 or 1/8 while decoding.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1u << reductionSteps(cinfo.image_width, cinfo.image_height, limits, 3);

    QImage::Format format = QImage::Format_RGB888;
    int components = 3;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        components = 1;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // Decoded into the 32-bit lines and turned into RGB in place.
        cinfo.out_color_space = JCS_CMYK;
        format = QImage::Format_RGB32;
        components = 4;
        break;
    default:
        cinfo.out_color_space = JCS_RGB;
        break;
    }
    jpeg_calc_output_dimensions(&cinfo);
    if (!sizeAllowed(cinfo.output_width, cinfo.output_height, limits))
        return false;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != components)
        return false;

    image = QImage(int(cinfo.output_width), int(cinfo.output_height), format);
    if (image.isNull())
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        uchar *line = image.scanLine(int(cinfo.output_scanline));
        JSAMPROW rows[] = {line};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            return false;
        if (components == 4)
            cmykToRgb(line, image.width(), cinfo.saw_Adobe_marker);
    }
    return !reader.errors.truncated;
}

QImage decodeJpeg(const QByteArray &bytes, const PictureLimits &limits)
{
    JpegReader reader;
    QImage image;
    if (!readJpeg(reader, bytes, image, limits))
        return {};
    return image;
}

// ---- TIFF (libtiff) --------------------------------------------------------

tmsize_t tiffRead(thandle_t handle, void *out, tmsize_t count)
{
    auto *source = static_cast<MemorySource *>(handle);
    if (count <= 0)
        return 0;
    const size_t n = std::min(size_t(count), source->size - source->pos);
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return tmsize_t(n);
}

tmsize_t tiffWrite(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *source = static_cast<MemorySource *>(handle);
    const auto delta = static_cast<int64_t>(offset);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = int64_t(source->pos);
    else if (whence == SEEK_END)
        base = int64_t(source->size);
    else if (whence != SEEK_SET)
        return toff_t(-1);
    // Offsets beyond the end are allowed, as for a file; reads there give nothing.
    if ((delta < 0 && -delta > base) || (delta > 0 && delta > INT64_MAX - base))
        return toff_t(-1);
    const int64_t target = base + delta;
    source->pos = size_t(std::min<int64_t>(target, int64_t(source->size)));
    return toff_t(target);
}

int tiffClose(thandle_t)
{
    return 0;
}
toff_t tiffSize(thandle_t handle)
{
    return static_cast<MemorySource *>(handle)->size;
}
int tiffMap(thandle_t, void **, toff_t *)
{
    return 0;
}
void tiffUnmap(thandle_t, void *, toff_t) {}
int tiffQuiet(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
struct TiffOptionsFreer {
    void operator()(TIFFOpenOptions *options) const { TIFFOpenOptionsFree(options); }
};

QImage decodeTiff(const QByteArray &bytes, const PictureLimits &limits)
{
    MemorySource source{reinterpret_cast<const uchar *>(bytes.constData()), size_t(bytes.size())};
    const std::unique_ptr<TIFFOpenOptions, TiffOptionsFreer> options(TIFFOpenOptionsAlloc());
    if (!options)
        return {};
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(limits.maxLibraryBytes));
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("picture", "r", &source, tiffRead,
                                                                   tiffWrite, tiffSeek, tiffClose, tiffSize,
                                                                   tiffMap, tiffUnmap, options.get()));
    if (!tiff)
        return {};

    QImage image;
    uint32_t width = 0;
    uint32_t height = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) &&
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) && sizeAllowed(width, height, limits)) {
        // The RGBA reader gives premultiplied pixels, R G B A in memory on
        // little-endian machines, rows as asked for.
        image = QImage(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
        if (!image.isNull() &&
            !TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t *>(image.bits()),
                                       ORIENTATION_TOPLEFT, 1))
            image = QImage();
    }
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        if (!image.isNull()) {
            auto *pixel = reinterpret_cast<quint32 *>(image.bits());
            for (qsizetype i = 0, n = qsizetype(width) * height; i < n; ++i)
                pixel[i] = qbswap(pixel[i]);
        }
    }
    return image;
}

// ---- JPEG 2000 (OpenJPEG) --------------------------------------------------

OPJ_SIZE_T opjRead(void *out, OPJ_SIZE_T count, void *user)
{
    auto *source = static_cast<MemorySource *>(user);
    if (source->pos >= source->size)
        return OPJ_SIZE_T(-1);
    const size_t n = std::min(size_t(count), source->size - source->pos);
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return n;
}

OPJ_OFF_T opjSkip(OPJ_OFF_T count, void *user)
{
    auto *source = static_cast<MemorySource *>(user);
    if (count < 0) {
        if (size_t(-count) > source->pos)
            return -1;
        source->pos -= size_t(-count);
        return count;
    }
    const size_t n = std::min(size_t(count), source->size - source->pos);
    source->pos += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL opjSeek(OPJ_OFF_T offset, void *user)
{
    auto *source = static_cast<MemorySource *>(user);
    if (offset < 0 || size_t(offset) > source->size)
        return OPJ_FALSE;
    source->pos = size_t(offset);
    return OPJ_TRUE;
}

void opjQuiet(const char *, void *) {}

// One component's sample for the picture's pixel (x, y), scaled to 8 bits.
int opjSample(const opj_image_comp_t &component, OPJ_UINT32 x, OPJ_UINT32 y)
{
    const OPJ_UINT32 cx = std::min(x / component.dx, component.w - 1);
    const OPJ_UINT32 cy = std::min(y / component.dy, component.h - 1);
    int64_t value = component.data[size_t(cy) * component.w + cx];
    if (component.sgnd)
        value += int64_t(1) << (component.prec - 1);
    if (component.prec > 8)
        value >>= component.prec - 8;
    else if (component.prec < 8)
        value = value * 255 / ((int64_t(1) << component.prec) - 1);
    return int(std::clamp<int64_t>(value, 0, 255));
}

// Grey, grey and alpha, RGB or RGBA; each component fully decoded.
QImage opjToImage(const opj_image_t &decoded, OPJ_UINT32 width, OPJ_UINT32 height)
{
    const OPJ_UINT32 count = decoded.numcomps;
    if (count < 1 || count > 4)
        return {};
    for (OPJ_UINT32 i = 0; i < count; ++i) {
        const opj_image_comp_t &component = decoded.comps[i];
        if (!component.data || component.w == 0 || component.h == 0 || component.dx == 0 ||
            component.dy == 0 || component.prec < 1 || component.prec > 31)
            return {};
    }
    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    const bool grey = count < 3;
    const bool alpha = count == 2 || count == 4;
    for (OPJ_UINT32 y = 0; y < height; ++y) {
        uchar *out = image.scanLine(int(y));
        for (OPJ_UINT32 x = 0; x < width; ++x, out += 4) {
            const int first = opjSample(decoded.comps[0], x, y);
            out[0] = uchar(first);
            out[1] = uchar(grey ? first : opjSample(decoded.comps[1], x, y));
            out[2] = uchar(grey ? first : opjSample(decoded.comps[2], x, y));
            out[3] = uchar(alpha ? opjSample(decoded.comps[count - 1], x, y) : 255);
        }
    }
    return image;
}

struct OpjStreamDeleter {
    void operator()(opj_stream_t *stream) const { opj_stream_destroy(stream); }
};
struct OpjCodecDeleter {
    void operator()(opj_codec_t *codec) const { opj_destroy_codec(codec); }
};
struct OpjImageDeleter {
    void operator()(opj_image_t *image) const { opj_image_destroy(image); }
};
using OpjImage = std::unique_ptr<opj_image_t, OpjImageDeleter>;

// The fewest resolution levels any component of the default tile has: the
// most the decode can be reduced by is one less.
OPJ_UINT32 opjResolutionLevels(opj_codec_t *codec, OPJ_UINT32 components)
{
    opj_codestream_info_v2_t *info = opj_get_cstr_info(codec);
    if (!info)
        return 1;
    OPJ_UINT32 levels = 33;
    if (info->m_default_tile_info.tccp_info) {
        for (OPJ_UINT32 i = 0; i < std::min(components, info->nbcomps); ++i)
            levels = std::min(levels, info->m_default_tile_info.tccp_info[i].numresolutions);
    }
    opj_destroy_cstr_info(&info);
    return levels == 33 || levels == 0 ? 1 : levels;
}

OPJ_UINT32 ceilShift(OPJ_UINT32 value, int steps)
{
    return OPJ_UINT32((quint64(value) + (quint64(1) << steps) - 1) >> steps);
}

QImage decodeJpeg2000(const QByteArray &bytes, OPJ_CODEC_FORMAT codecFormat, const PictureLimits &limits)
{
    MemorySource source{reinterpret_cast<const uchar *>(bytes.constData()), size_t(bytes.size())};
    const std::unique_ptr<opj_stream_t, OpjStreamDeleter> stream(
        opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        return {};
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), source.size);
    opj_stream_set_read_function(stream.get(), opjRead);
    opj_stream_set_skip_function(stream.get(), opjSkip);
    opj_stream_set_seek_function(stream.get(), opjSeek);

    const std::unique_ptr<opj_codec_t, OpjCodecDeleter> codec(opj_create_decompress(codecFormat));
    if (!codec)
        return {};
    opj_set_info_handler(codec.get(), opjQuiet, nullptr);
    opj_set_warning_handler(codec.get(), opjQuiet, nullptr);
    opj_set_error_handler(codec.get(), opjQuiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Strict: a codestream that ends early is an error, not a blurred picture.
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE))
        return {};
    opj_image_t *header = nullptr;
    const bool read = opj_read_header(stream.get(), codec.get(), &header);
    const OpjImage decoded(header);
    if (!read || !decoded || decoded->x1 <= decoded->x0 || decoded->y1 <= decoded->y0 ||
        decoded->numcomps < 1 || decoded->numcomps > 4)
        return {};
    const OPJ_UINT32 fullWidth = decoded->x1 - decoded->x0;
    const OPJ_UINT32 fullHeight = decoded->y1 - decoded->y0;
    if (!sizeAllowed(fullWidth, fullHeight))
        return {};

    // Decode a picture far larger than its display at a lower resolution level.
    const int maxSteps = int(opjResolutionLevels(codec.get(), decoded->numcomps)) - 1;
    const int steps = reductionSteps(fullWidth, fullHeight, limits, std::min(maxSteps, 8));
    if (steps > 0 && !opj_set_decoded_resolution_factor(codec.get(), OPJ_UINT32(steps)))
        return {};
    const OPJ_UINT32 width = ceilShift(fullWidth, steps);
    const OPJ_UINT32 height = ceilShift(fullHeight, steps);
    // The library keeps every sample as a 32-bit value before we see one.
    const qint64 samples = qint64(width) * height * decoded->numcomps;
    if (!sizeAllowed(width, height, limits) || samples * 4 > limits.maxLibraryBytes)
        return {};
    if (!opj_decode(codec.get(), stream.get(), decoded.get()) ||
        !opj_end_decompress(codec.get(), stream.get()))
        return {};
    return opjToImage(*decoded, width, height);
}

// ---- TGA (stb_image) -------------------------------------------------------

// stb reads past the end of a short file as zeros (or leaves memory
// unwritten), so the data must be complete before it is handed over.
bool tgaComplete(const QByteArray &bytes, const PictureLimits &limits)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const auto size = size_t(bytes.size());
    if (size < 18)
        return false;
    const uchar idLength = data[0];
    const uchar mapType = data[1];
    const uchar type = data[2];
    const quint16 mapLength = le16(data + 5);
    const uchar mapEntryBits = data[7];
    const quint16 width = le16(data + 12);
    const quint16 height = le16(data + 14);
    const uchar pixelBits = data[16];
    if (!sizeAllowed(width, height, limits) || mapType > 1)
        return false;
    const bool rle = type >= 9;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return false;
    const size_t pixelBytes = (size_t(pixelBits) + 7) / 8;
    if (pixelBytes == 0 || pixelBytes > 4)
        return false;
    size_t pos = 18 + idLength + (mapType == 1 ? size_t(mapLength) * ((size_t(mapEntryBits) + 7) / 8) : 0);
    size_t pixels = size_t(width) * height;
    if (!rle)
        return pos + pixels * pixelBytes <= size;
    while (pixels > 0) {
        if (pos >= size)
            return false;
        const uchar packet = data[pos++];
        const size_t count = size_t(packet & 0x7f) + 1;
        pos += packet & 0x80 ? pixelBytes : count * pixelBytes;
        if (pos > size)
            return false;
        pixels -= std::min(count, pixels);
    }
    return true;
}

QImage decodeTga(const QByteArray &bytes, const PictureLimits &limits)
{
    if (!tgaComplete(bytes, limits))
        return {};
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc *pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(bytes.constData()),
                                            int(bytes.size()), &width, &height, &channels, 4);
    if (!pixels)
        return {};
    QImage image(
        pixels, width, height, width * 4, QImage::Format_RGBA8888,
        [](void *owned) { stbi_image_free(owned); }, pixels);
    if (image.isNull())
        stbi_image_free(pixels);
    return image;
}

} // namespace

} // namespace gw

extern "C" Q_DECL_EXPORT void gladwick_decode_picture_1(gw::picturedecoding::CodecFormat format,
                                                        const QByteArray &bytes,
                                                        const gw::PictureLimits &limits, QImage &picture)
{
    using gw::picturedecoding::CodecFormat;
    switch (format) {
    case CodecFormat::Jpeg:
        picture = gw::decodeJpeg(bytes, limits);
        return;
    case CodecFormat::Jp2:
        picture = gw::decodeJpeg2000(bytes, OPJ_CODEC_JP2, limits);
        return;
    case CodecFormat::J2k:
        picture = gw::decodeJpeg2000(bytes, OPJ_CODEC_J2K, limits);
        return;
    case CodecFormat::Tiff:
        picture = gw::decodeTiff(bytes, limits);
        return;
    case CodecFormat::Tga:
        picture = gw::decodeTga(bytes, limits);
        return;
    }
    picture = QImage();
}
