#pragma once
// Decodes BMP, PNG, JPEG, JPEG 2000, TGA and TIFF pictures, chosen by the
// file's content rather than its name. Never crashes on bad bytes: a file
// that cannot be decoded gives a null image.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace gw {

QImage decodePicture(const QByteArray &bytes);
QImage loadPicture(const QString &path); // null when missing or undecodable

// Smooth scaling to exactly size x size (aspect ratio not kept).
QImage scaledSquare(const QImage &image, int size);

} // namespace gw
