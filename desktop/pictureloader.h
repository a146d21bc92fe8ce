#pragma once
// Decodes BMP, PNG, JPEG, JPEG 2000, TGA and TIFF pictures, chosen by the
// file's content rather than its name. Never crashes on bad bytes: a file
// that cannot be decoded, is cut short or would need more memory than its
// budget gives a null image.
//
// PNG and BMP are decoded here. JPEG, JPEG 2000, TIFF and TGA are decoded by
// a module (pictureCodecModuleName) opened on the first such picture, so that
// a start without one maps none of their libraries; without the module those
// pictures are null, as undecodable ones are.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace gw {

// What one decode may use, so that a small hostile file cannot make the
// program allocate gigabytes.
struct PictureLimits {
    qint64 maxPictureBytes = qint64(128) << 20; // the decoded picture, 4 bytes a pixel
    qint64 maxLibraryBytes = qint64(64) << 20;  // a decoder's own working memory
    // Above zero: the picture is shown about this many pixels wide, so one far
    // larger may be decoded at a reduced resolution (JPEG, JPEG 2000).
    int displaySide = 0;
};

// The size pictures are shown at, and how long a decode for showing may take.
inline constexpr int pictureDisplaySide = 180;
inline constexpr std::chrono::milliseconds pictureDisplayDeadline{2000};

QImage decodePicture(const QByteArray &bytes, const PictureLimits &limits = {});

// The codec module is looked for in the program folder (programModulePath),
// unless a path is set here; the next picture of its formats then opens it
// anew.
inline constexpr char pictureCodecModuleName[] = "gladwick-picturecodecs.so";
void setPictureCodecModule(const QString &path);
// Null when missing, no regular file, larger than 256 MiB or undecodable.
QImage loadPicture(const QString &path, const PictureLimits &limits = {});

// Decodes for showing on a worker thread, so a window never waits longer than
// the deadline: nothing when the decode did not finish in time (its result is
// then dropped), else the picture (null when it cannot be decoded).
std::optional<QImage> loadPictureWithin(const QString &path,
                                        std::chrono::milliseconds deadline = pictureDisplayDeadline,
                                        const PictureLimits &limits = {.displaySide = pictureDisplaySide});

// The same without waiting: the decode runs on a worker thread and done is
// called once on the GUI thread with its result, or with nothing when the
// deadline passes first (a late result is then dropped). Never called once
// receiver is gone.
void loadPictureLater(QObject *receiver, const QString &path, std::function<void(std::optional<QImage>)> done,
                      std::chrono::milliseconds deadline = pictureDisplayDeadline,
                      const PictureLimits &limits = {.displaySide = pictureDisplaySide});

// Smooth scaling to exactly size x size (aspect ratio not kept).
QImage scaledSquare(const QImage &image, int size);

} // namespace gw
