#pragma once
// The language files of a language folder: "Deutsch.txt" offers "Deutsch".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// The language a file name stands for: the name up to its first "." when it
// ends in ".txt" (case as written); nothing otherwise.
std::optional<std::string> languageNameOf(std::string_view fileName);

// The languages of a folder's regular files (links followed), in the order
// of their file names; none when the folder cannot be listed.
std::vector<std::string> listLanguages(const std::string &folder);

} // namespace gw
