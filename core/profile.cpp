#include "profile.h"

namespace gw {

std::array<std::string, 3> profileFolderNames()
{
    return {"Corvane", "Gladwick", "v." + std::string(dataLayoutVersion)};
}

namespace {

std::string relativeFolder()
{
    const auto names = profileFolderNames();
    return names[0] + "/" + names[1] + "/" + names[2];
}

} // namespace

std::string ProfileLayout::settingsFolder() const
{
    return settingsBase + "/" + relativeFolder();
}

std::string ProfileLayout::settingsFile() const
{
    return settingsFolder() + "/config.txt";
}

std::string ProfileLayout::appConfigFile() const
{
    return settingsFolder() + "/gladwick.conf";
}

std::string ProfileLayout::listFileFolder() const
{
    return listBase + relativeFolder();
}

std::string ProfileLayout::listFile() const
{
    return listFileFolder() + "/list.txt";
}

DataLayout DataLayout::ofProgramFolder(const std::string &programFolder)
{
    return {programFolder + "data"};
}

std::string DataLayout::defaultSettings() const
{
    return folder + "/config.txt";
}

std::string DataLayout::defaultList() const
{
    return folder + "/list.txt";
}

std::string DataLayout::defaultPicture() const
{
    return folder + "/default.png";
}

std::string DataLayout::missingPicture() const
{
    return folder + "/notexisting.png";
}

std::string DataLayout::languageFolder() const
{
    return folder + "/language";
}

std::string DataLayout::languageFile(const std::string &languageName) const
{
    return languageFolder() + "/" + languageName + ".txt";
}

std::string DataLayout::reminderProgram() const
{
    return folder + "/Reminder";
}

std::string DataLayout::checkerFolder() const
{
    return folder + "/revscout/";
}

} // namespace gw
