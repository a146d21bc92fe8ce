#pragma once
// Taking over the list of an earlier version (1.2 or 1.22) on the first start.

#include <functional>
#include <string>

#include "core/language.h"

namespace gw {

struct MigrationResult {
    bool ok = true;
    // When the copy failed: the source and the full target path, for the
    // "Couldn't copy" message.
    std::string source;
    std::string target;
};

// documentsFolder ends in "/" (or is empty: relative to the current folder);
// listFolder is the current version's list folder; defaultList the shipped seed.
// ask(title, text) is the Yes/No question.
MigrationResult migrateOldList(const std::string &documentsFolder, const std::string &listFolder,
                               const std::string &defaultList, const LanguageTable &language,
                               const std::function<bool(const std::string &, const std::string &)> &ask);

} // namespace gw
