#pragma once
// File primitives: exact-name folder listing, folder creation, seeding a
// file, and atomic replacement (a crash never leaves a half-written file).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Names of all entries of a folder (files and folders, "." and ".." left out),
// sorted by byte order; nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> listFolder(const std::string &folder);

// Does the folder list an entry named exactly so (byte for byte, case included)?
// A folder that cannot be listed has no entries.
bool folderHasEntry(const std::string &folder, std::string_view name);

// Splits a path at its last "/" (or "\"): folder part with the separator, and file part.
struct PathParts {
    std::string folder;
    std::string file;
};
PathParts splitPath(std::string_view path);

// Does the path's file exist under exactly its name in its folder's listing?
bool fileListedExactly(std::string_view path);

// Valid file name: not empty, no byte below 32 and none of " * / : < > ? \ |
bool isValidFileName(std::string_view name);

enum class FileOpStatus { Done, AlreadyThere, Failed };

// Makes sure parent/name exists as an entry (any kind counts); creates a folder otherwise.
FileOpStatus ensureFolder(const std::string &parent, const std::string &name);

// Copies source to folder/fileName unless the folder already lists that name.
FileOpStatus seedFile(const std::string &folder, const std::string &fileName, const std::string &source);

// Writes the bytes to a temporary file beside path, flushes and renames it over path.
// A path that is a symbolic link replaces the file the link points to (the
// temporary beside that file); a dangling link or a loop fails.
bool writeFileAtomically(const std::string &path, std::string_view bytes);

// The file a path names after following its symbolic links: the path itself
// when it is no link or does not exist; nothing for a dangling link or a loop.
std::optional<std::string> linkTarget(const std::string &path);

// Removes the temporaries writeFileAtomically leaves when its process dies:
// those of path's file (and of its link target's) made on this host by a
// process that no longer runs. Call it before this process writes the file.
// The number of files removed.
int removeStaleTemporaries(const std::string &path);

// Joins folder and name with exactly one "/" between them.
std::string joinPath(std::string_view folder, std::string_view name);

} // namespace gw
