#pragma once
// File primitives: reading a regular file with a size limit, exact-name
// folder listing, folder creation, seeding a file, and atomic replacement
// (a crash never leaves a half-written file).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }
    // Closes now; false when close reports an error (a write may have been lost).
    bool close();
    void reset(int fd = -1);
    int release() { return std::exchange(fd_, -1); } // the caller closes it now

    // Opens for reading only a regular file (a link is followed), without
    // blocking on a pipe; invalid otherwise.
    static FileDescriptor openRegularFile(const std::filesystem::path &path);

private:
    int fd_ = -1;
};

// The outcome of a file operation or a load: a code and, for the message, a detail
// (the path concerned, or what went wrong).
enum class StatusCode {
    Done,         // did what was asked
    AlreadyThere, // nothing to do: the entry exists
    CannotOpen,   // missing, unreadable, not a regular file or over its size limit
    CannotHold,   // read, but its contents cannot be taken
    Failed,       // a creation, a write or a transfer failed
};

struct Status {
    StatusCode code = StatusCode::Done;
    std::string detail;

    bool ok() const { return code == StatusCode::Done || code == StatusCode::AlreadyThere; }
    bool operator==(const Status &) const = default;
};

// A loaded value, or the status that says why there is none.
template <class T> struct Loaded {
    std::optional<T> value;
    Status status;

    Loaded() = default;
    Loaded(T v) : value(std::move(v)) {}
    Loaded(Status s) : status(std::move(s)) {}

    explicit operator bool() const { return value.has_value(); }
    T &operator*() { return *value; }
    const T &operator*() const { return *value; }
    T *operator->() { return &*value; }
    const T *operator->() const { return &*value; }
};

// Size limits of what the programs read: a file larger than this is no file of theirs.
inline constexpr std::size_t textFileLimit = std::size_t(64) << 20;     // list, settings, texts
inline constexpr std::size_t pictureFileLimit = std::size_t(256) << 20; // pictures

// Writes every byte to fd, resuming after signals; false on any error.
bool writeAll(int fd, std::string_view bytes);

// The whole file, read only when it is a regular file of at most maxBytes.
// Devices, pipes and folders are refused at once without blocking; a link is
// followed to what it names.
Loaded<std::string> readFileBytes(const std::filesystem::path &path, std::size_t maxBytes = textFileLimit);

// Appends the bytes to a regular file (made when missing; a link is followed).
// A pipe or device is refused without blocking; a failed write takes back
// what it appended, so the file never ends in half a line.
bool appendToFile(const std::string &path, std::string_view bytes);

// A write past the file size limit (ulimit -f) fails with EFBIG instead of
// ending the process, so the save reports it as any failed write. A handler
// that does nothing, not SIG_IGN, so that programs started later get the default.
void failWritesPastFileSizeLimit();

// A plain file name: not empty, no "/" and no leading "." (so never "..").
bool isPlainFileName(std::string_view name);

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

// Makes sure parent/name exists as an entry (any kind counts); creates a folder otherwise.
// Done, AlreadyThere or Failed (detail: the folder's path).
Status ensureFolder(const std::string &parent, const std::string &name);

// Copies source to folder/fileName unless the folder already lists that name.
// Done, AlreadyThere or Failed (detail: the source).
Status seedFile(const std::string &folder, const std::string &fileName, const std::string &source);

// Writes the bytes to a temporary file beside path, flushes and renames it over path.
// A path that is a symbolic link replaces the file the link points to (the
// temporary beside that file); a dangling link or a loop fails.
bool writeFileAtomically(const std::string &path, std::string_view bytes);

// Does the path (through its links) name a regular file, or nothing yet? A
// save there makes or replaces a file and no pipe, device or folder.
bool regularFileOrNewName(const std::string &path);

// An export's file: written atomically over a regular file (a link is
// followed to it) or under a new name. A folder, pipe, device or socket is
// refused (CannotOpen, detail "not a regular file", as regularFileOrNewName
// says) and left untouched; Failed when the write fails.
Status writeExportFile(const std::string &path, std::string_view bytes);

// The file a path names after following its symbolic links: the path itself
// when it is no link or does not exist; nothing for a dangling link or a loop.
std::optional<std::string> linkTarget(const std::string &path);

// Removes the temporaries writeFileAtomically leaves when its process dies:
// those of path's file (and of its link target's) made on this host by a
// process that no longer runs. Call it before this process writes the file.
// The number of files removed.
int removeStaleTemporaries(const std::string &path);

// A fresh name for a temporary of a file, beside it: "." + file + ".tmp-"
// with this host, this process and a number. Create it exclusively.
std::string temporaryName(std::string_view file);

// The same for every temporary in a folder (pictures, backups), whatever
// file it was for. The number of files removed.
int removeStaleTemporariesIn(const std::string &folder);

// Joins folder and name with exactly one "/" between them.
std::string joinPath(std::string_view folder, std::string_view name);

// The folder of this process's program file (/proc/self/exe), without a
// trailing "/"; empty when the system cannot name it.
std::string ownProgramFolder();

} // namespace gw
