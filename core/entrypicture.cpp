#include "core/entrypicture.h"

#include "core/files.h"

namespace gw {

PictureChoice choosePicture(std::string_view picturePath, bool listedExactly)
{
    if (picturePath.empty())
        return PictureChoice::Default;
    return listedExactly ? PictureChoice::Own : PictureChoice::NotExisting;
}

std::string pictureFile(PictureChoice choice, std::string_view picturePath, std::string_view dataFolder)
{
    if (choice == PictureChoice::Own)
        return std::string(picturePath);
    std::string folder(dataFolder);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + (choice == PictureChoice::Default ? "default.png" : "notexisting.png");
}

std::string entryPictureFile(const std::string &picturePath, std::string_view dataFolder)
{
    const bool listed = !picturePath.empty() && fileListedExactly(picturePath);
    return pictureFile(choosePicture(picturePath, listed), picturePath, dataFolder);
}

} // namespace gw
