#pragma once
// Pictures compiled into the programs (resources/pictures/*.png) and the
// pictures shipped in the data folder (default.png, notexisting.png). Each is
// decoded once per process; a shipped one is also scaled once to the side it
// is shown at.

#include "desktop/pictureloader.h"

#include <QImage>
#include <QPixmap>
#include <QString>

namespace gw {

enum class BuiltinPicture {
    NewEntry,     // 30 x 30, blue plus sign
    EditEntry,    // 30 x 30, spanner
    DeleteEntry,  // 30 x 30, red cross
    TitleLogo,    // 314 x 61, the program's name
    Cake,         // 64 x 64, birthday cake with five blue candles
    GiftBox,      // 42 x 32, blue gift box with a red ribbon
    MousePointer, // 14 x 15, mouse-pointer arrow
    Facebook,     // 16 x 16, profile-link marks of our own drawing
    GooglePlus,   // 16 x 16
    Twitter,      // 16 x 16
};

// The resource path, ":/pictures/<name>.png".
QString builtinPicturePath(BuiltinPicture picture);
// Decoded at its first use.
QPixmap builtinPicture(BuiltinPicture picture);

// Starts decoding every built-in picture and then a shipped picture, scaled
// to side x side as well, on a worker thread, and returns at once: a start-up
// does its other work meanwhile.
void preparePictures(const QString &shippedPath, int side = pictureDisplaySide);
// The shipped picture at `path` as it is shown: decoded and scaled to
// pictureDisplaySide once (null when it cannot be loaded); waits for a
// preparation under way.
QImage shippedPicture(const QString &path);
// The picture scaled to side x side: a shipped picture at its side as it is,
// any other picture through scaledSquare.
QImage squareOf(const QImage &picture, int side);

} // namespace gw
