#include "core/languagefiles.h"

#include "core/files.h"

#include <filesystem>
#include <system_error>

namespace gw {

std::optional<std::string> languageNameOf(std::string_view fileName)
{
    constexpr std::string_view suffix = ".txt";
    if (fileName.size() < suffix.size() || fileName.substr(fileName.size() - suffix.size()) != suffix)
        return std::nullopt;
    return std::string(fileName.substr(0, fileName.find('.')));
}

std::vector<std::string> listLanguages(const std::string &folder)
{
    std::vector<std::string> languages;
    const auto names = listFolder(folder);
    if (!names)
        return languages;
    for (const std::string &file : *names) {
        std::optional<std::string> language = languageNameOf(file);
        if (!language)
            continue;
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::path(joinPath(folder, file)), error))
            continue;
        languages.push_back(std::move(*language));
    }
    return languages;
}

} // namespace gw
