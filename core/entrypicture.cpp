#include "core/entrypicture.h"

#include "core/files.h"

namespace gw {

PictureChoice choosePicture(std::string_view picturePath, bool listedExactly)
{
    if (picturePath.empty())
        return PictureChoice::Default;
    return listedExactly ? PictureChoice::Own : PictureChoice::NotExisting;
}

std::string pictureFile(PictureChoice choice, std::string_view picturePath, const DataLayout &data)
{
    switch (choice) {
    case PictureChoice::Own:
        return std::string(picturePath);
    case PictureChoice::Default:
        return data.defaultPicture();
    case PictureChoice::NotExisting:
        break;
    }
    return data.missingPicture();
}

std::string entryPictureFile(const std::string &picturePath, const DataLayout &data)
{
    const bool listed = !picturePath.empty() && fileListedExactly(picturePath);
    return pictureFile(choosePicture(picturePath, listed), picturePath, data);
}

} // namespace gw
