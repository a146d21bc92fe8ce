#pragma once
// Pictures compiled into the programs (resources/pictures/*.png).

#include <QPixmap>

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
QPixmap builtinPicture(BuiltinPicture picture);

} // namespace gw
