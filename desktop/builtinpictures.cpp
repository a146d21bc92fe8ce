#include "desktop/builtinpictures.h"

namespace gw {

QString builtinPicturePath(BuiltinPicture picture)
{
    switch (picture) {
    case BuiltinPicture::NewEntry:
        return QStringLiteral(":/pictures/new-entry.png");
    case BuiltinPicture::EditEntry:
        return QStringLiteral(":/pictures/edit-entry.png");
    case BuiltinPicture::DeleteEntry:
        return QStringLiteral(":/pictures/delete-entry.png");
    case BuiltinPicture::TitleLogo:
        return QStringLiteral(":/pictures/title-logo.png");
    case BuiltinPicture::Cake:
        return QStringLiteral(":/pictures/cake.png");
    case BuiltinPicture::GiftBox:
        return QStringLiteral(":/pictures/gift-box.png");
    case BuiltinPicture::MousePointer:
        return QStringLiteral(":/pictures/mouse-pointer.png");
    case BuiltinPicture::Facebook:
        return QStringLiteral(":/pictures/facebook.png");
    case BuiltinPicture::GooglePlus:
        return QStringLiteral(":/pictures/googleplus.png");
    case BuiltinPicture::Twitter:
        return QStringLiteral(":/pictures/twitter.png");
    }
    return {};
}

QPixmap builtinPicture(BuiltinPicture picture)
{
    return QPixmap(builtinPicturePath(picture));
}

} // namespace gw
