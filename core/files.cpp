#include "files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

// An empty folder text means the current folder.
std::string listable(const std::string &folder)
{
    return folder.empty() ? std::string(".") : folder;
}

// This host's name as it may stand in a file name.
std::string hostTag()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    std::string tag(name);
    for (char &c : tag) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    return tag.empty() ? std::string("localhost") : tag;
}

std::string temporaryPrefix(const std::string &file)
{
    return "." + file + ".tmp-";
}

bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a temporary's name ("<prefix><host>-<pid>-<n>-<r>"), when
// it was made on this host.
std::optional<long> localWriterOf(std::string_view rest, const std::string &host)
{
    std::string_view parts[3];
    for (int k = 2; k >= 0; --k) {
        const std::size_t cut = rest.rfind('-');
        parts[k] = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
        if (!allDigits(parts[k]) || parts[k].size() > 9)
            return std::nullopt;
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
        if (cut == std::string_view::npos && k > 0)
            return std::nullopt;
    }
    if (rest != host)
        return std::nullopt;
    return std::stol(std::string(parts[0]));
}

bool processRuns(long pid)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return false; // before this process writes, no temporary can be its own
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// In folder, the temporaries whose writer on this host no longer runs: those
// of one file, or with an empty file name those of any file.
int removeStaleIn(const std::string &folder, const std::string &file, const std::string &host)
{
    const auto names = listFolder(folder);
    if (!names)
        return 0;
    int removed = 0;
    for (const std::string &name : *names) {
        std::size_t rest = 0;
        if (!file.empty()) {
            const std::string prefix = temporaryPrefix(file);
            if (name.rfind(prefix, 0) != 0)
                continue;
            rest = prefix.size();
        } else {
            const std::size_t tmp = name.rfind(".tmp-");
            if (name.front() != '.' || tmp == std::string::npos || tmp < 2)
                continue;
            rest = tmp + 5;
        }
        const std::optional<long> pid = localWriterOf(std::string_view(name).substr(rest), host);
        if (!pid || processRuns(*pid))
            continue;
        const std::string full = joinPath(folder, name);
        struct stat st {};
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

int removeStaleBeside(const std::string &path, const std::string &host)
{
    const PathParts parts = splitPath(path);
    return removeStaleIn(parts.folder, parts.file, host);
}

// A name beside path that no other file has: created exclusively, so a
// concurrent writer or a leftover of a crash is never reused.
int createTemporaryBeside(const std::string &path, std::string &tempPath)
{
    const PathParts parts = splitPath(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = parts.folder + temporaryName(parts.file);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const std::string &folder)
{
    const int fd = ::open(listable(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // best effort: the rename itself already happened
    ::close(fd);
}

} // namespace

std::string temporaryName(std::string_view file)
{
    static std::atomic<unsigned> counter{0};
    static const std::string host = hostTag();
    static std::random_device seed;
    return temporaryPrefix(std::string(file)) + host + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(seed() % 100000);
}

int removeStaleTemporariesIn(const std::string &folder)
{
    return removeStaleIn(folder, {}, hostTag());
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other)
        reset(std::exchange(other.fd_, -1));
    return *this;
}

bool FileDescriptor::close()
{
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
}

void FileDescriptor::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

FileDescriptor FileDescriptor::openRegularFile(const std::filesystem::path &path)
{
    // Non-blocking, so that opening a FIFO returns at once; fstat then refuses it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Reads of a regular file never block anyway; clear the flag for whoever reads it.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {};
    return fd;
}

Loaded<std::string> readFileBytes(const std::filesystem::path &path, std::size_t maxBytes)
{
    const std::string shown = path.string();
    const FileDescriptor fd = FileDescriptor::openRegularFile(path);
    if (!fd)
        return Status{StatusCode::CannotOpen, shown};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Status{StatusCode::CannotOpen, shown};
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return Status{StatusCode::CannotOpen, shown};

    // Read straight into the text, one byte more than the size so that the end
    // shows without a second read; the file may grow while it is read.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                return Status{StatusCode::CannotOpen, shown};
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(used * 2, 4096)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status{StatusCode::CannotOpen, shown};
        }
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes)
        return Status{StatusCode::CannotOpen, shown};
    bytes.resize(used);
    return bytes;
}

bool appendToFile(const std::string &path, std::string_view bytes)
{
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (!writeAll(fd.get(), bytes)) {
        [[maybe_unused]] const int undone = ::ftruncate(fd.get(), info.st_size);
        return false;
    }
    return fd.close();
}

namespace {

void ignoreSignal(int) {}

} // namespace

void failWritesPastFileSizeLimit()
{
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos;
}

std::optional<std::vector<std::string>> listFolder(const std::string &folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(listable(folder), ec);
    if (ec)
        return std::nullopt;
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    if (ec)
        return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

bool folderHasEntry(const std::string &folder, std::string_view name)
{
    const auto names = listFolder(folder);
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

PathParts splitPath(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos)
        return {std::string(), std::string(path)};
    return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

bool fileListedExactly(std::string_view path)
{
    const PathParts parts = splitPath(path);
    return !parts.file.empty() && folderHasEntry(parts.folder, parts.file);
}

bool isValidFileName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 32)
            return false;
        if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

Status ensureFolder(const std::string &parent, const std::string &name)
{
    const std::string path = joinPath(parent, name);
    if (folderHasEntry(parent, name))
        return {StatusCode::AlreadyThere, path};
    return {::mkdir(path.c_str(), 0777) == 0 ? StatusCode::Done : StatusCode::Failed, path};
}

Status seedFile(const std::string &folder, const std::string &fileName, const std::string &source)
{
    if (folderHasEntry(folder, fileName))
        return {StatusCode::AlreadyThere, source};
    const Loaded<std::string> bytes = readFileBytes(source);
    if (!bytes)
        return {StatusCode::Failed, source};
    return {writeFileAtomically(joinPath(folder, fileName), *bytes) ? StatusCode::Done : StatusCode::Failed,
            source};
}

std::optional<std::string> linkTarget(const std::string &path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0)
            return hop == 0 && errno == ENOENT ? std::optional<std::string>(current) : std::nullopt;
        if (!S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(n));
        current = !target.empty() && target.front() == '/' ? target : splitPath(current).folder + target;
    }
    return std::nullopt; // a loop, or a chain no system would follow
}

bool regularFileOrNewName(const std::string &path)
{
    const std::optional<std::string> target = linkTarget(path);
    if (!target)
        return false;
    struct stat st {};
    if (::lstat(target->c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

int removeStaleTemporaries(const std::string &path)
{
    const std::string host = hostTag();
    int removed = removeStaleBeside(path, host);
    const std::optional<std::string> target = linkTarget(path);
    if (target && *target != path)
        removed += removeStaleBeside(*target, host);
    return removed;
}

bool writeFileAtomically(const std::string &linkOrPath, std::string_view bytes)
{
    // Through a link the file it points to is replaced; the link stays.
    const std::optional<std::string> target = linkTarget(linkOrPath);
    if (!target)
        return false;
    const std::string &path = *target;
    std::string tempPath;
    const int fd = createTemporaryBeside(path, tempPath);
    if (fd < 0)
        return false;

    // The replacement keeps the permissions the user gave the old file.
    struct stat old {};
    bool ok = true;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncFolder(splitPath(path).folder);
    return true;
}

Status writeExportFile(const std::string &path, std::string_view bytes)
{
    if (!regularFileOrNewName(path))
        return {StatusCode::CannotOpen, "not a regular file"};
    if (!writeFileAtomically(path, bytes))
        return {StatusCode::Failed, path};
    return {};
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (folder.empty())
        return std::string(name);
    std::string_view head = folder;
    while (!head.empty() && head.back() == '/')
        head.remove_suffix(1);
    std::string out(head);
    out += '/';
    out += name;
    return out;
}

std::string ownProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

} // namespace gw
