#pragma once
// Taking over the list of an earlier version (1.2 or 1.22) on the first start.

#include <functional>
#include <string>

#include "core/files.h"
#include "core/language.h"

namespace gw {

// documentsFolder ends in "/" (or is empty: relative to the current folder);
// listFileFolder is the current version's list folder; defaultList the shipped seed.
// ask(title, text) is the Yes/No question. When the copy fails the status is
// Failed with the source as its detail; the target is migrationTarget(listFileFolder).
Status migrateOldList(const std::string &documentsFolder, const std::string &listFileFolder,
                      const std::string &defaultList, const LanguageTable &language,
                      const std::function<bool(const std::string &, const std::string &)> &ask);

// The list file the step writes.
std::string migrationTarget(const std::string &listFileFolder);

} // namespace gw
