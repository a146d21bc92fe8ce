#pragma once
// Which picture an entry shows, in the details panel and in a reminder.

#include "core/profile.h"

#include <string>
#include <string_view>

namespace gw {

enum class PictureChoice {
    Default,     // no picture named: the data folder's default.png
    Own,         // the named file
    NotExisting, // named but not found as written: the data folder's notexisting.png
};

// listedExactly: the named file's folder lists it under exactly its name
// (byte for byte, case included).
PictureChoice choosePicture(std::string_view picturePath, bool listedExactly);

// The file to load for a choice.
std::string pictureFile(PictureChoice choice, std::string_view picturePath, const DataLayout &data);

// Both steps for a stored picture path, asking the file system for the listing.
std::string entryPictureFile(const std::string &picturePath, const DataLayout &data);

} // namespace gw
