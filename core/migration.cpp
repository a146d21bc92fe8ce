#include "migration.h"

#include "files.h"

#include <optional>

namespace gw {

namespace {

constexpr const char *listFileName = "list.txt";

struct OldVersion {
    const char *folder; // below the documents folder
    const char *tag;    // put after the question's title
};

constexpr OldVersion oldVersions[] = {
    {"Brightholm/Gladwick/v.1.2", " [v.1.2]"},
    {"Brightholm/Gladwick/v.1.22", " [v.1.22]"},
};

Status copyList(const std::string &listFileFolder, const std::string &source)
{
    return seedFile(listFileFolder, listFileName, source);
}

} // namespace

std::string migrationTarget(const std::string &listFileFolder)
{
    return joinPath(listFileFolder, listFileName);
}

Status migrateOldList(const std::string &documentsFolder, const std::string &listFileFolder,
                      const std::string &defaultList, const LanguageTable &language,
                      const std::function<bool(const std::string &, const std::string &)> &ask)
{
    if (folderHasEntry(listFileFolder, listFileName))
        return {StatusCode::AlreadyThere, migrationTarget(listFileFolder)};

    // The most recent earlier version with a list wins.
    std::optional<OldVersion> candidate;
    for (const OldVersion &version : oldVersions) {
        if (folderHasEntry(documentsFolder + version.folder, listFileName))
            candidate = version;
    }
    if (candidate &&
        ask(language.text(Text::TakeOverTitle) + candidate->tag, language.text(Text::TakeOverText)))
        return copyList(listFileFolder, joinPath(documentsFolder + candidate->folder, listFileName));
    return copyList(listFileFolder, defaultList);
}

} // namespace gw
