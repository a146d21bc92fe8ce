#include "checkerdata.h"

#include "core/textrules.h"

namespace gw::revscout {

CheckerArguments parseArguments(const std::vector<std::string> &args)
{
    CheckerArguments result;
    if (args.size() > 1 && args[1] == "1")
        result.mode = CheckerMode::Automatic;
    if (args.size() > 2 && !args[2].empty())
        result.languageName = args[2];
    return result;
}

std::string languageFilePath(const std::string &languageName)
{
    return "language/" + languageName + ".txt";
}

bool isValidPublishedVersion(std::string_view version)
{
    if (version.size() > 3)
        return false;
    const std::int64_t number = readNumber(version);
    return number >= 1 && number <= 999;
}

std::string versionDisplay(std::string_view version)
{
    std::string shown = "v.";
    shown += version.substr(0, 1);
    shown += '.';
    if (version.size() > 1)
        shown += version.substr(1, 2);
    return shown;
}

} // namespace gw::revscout
