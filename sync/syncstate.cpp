#include "sync/syncstate.h"

#include "core/files.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>

namespace gw::sync {

namespace {

constexpr std::string_view header = "gladwick-sync-state 1";
constexpr int keyFields = 4;
constexpr int recordColumns = 4 + keyFields + BirthdayEntry::fieldCount;

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return parts;
        start = tab + 1;
    }
}

void appendRecord(std::string &out, std::string_view kind, const SyncRecord &r)
{
    out += kind;
    for (const std::string *text : {&r.href, &r.uid, &r.etag}) {
        out += '\t';
        out += escaped(*text);
    }
    out += r.createdHere ? "\t1" : "\t0";
    for (const std::string *text : {&r.key.name, &r.key.day, &r.key.month, &r.key.year}) {
        out += '\t';
        out += escaped(*text);
    }
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f) {
        out += '\t';
        out += escaped(r.synced.field(f));
    }
    out += '\n';
    if (r.written.empty())
        return;
    // A line of its own, so that an older version keeps it as it came.
    out += "written\t" + escaped(r.href) + '\t';
    for (std::size_t i = 0; i < r.written.size(); ++i) {
        if (i)
            out += ' ';
        out += r.written[i];
    }
    out += '\n';
}

bool isFingerprint(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<SyncRecord> readRecord(const std::vector<std::string_view> &parts)
{
    if (static_cast<int>(parts.size()) != 1 + recordColumns)
        return std::nullopt;
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        auto text = unescaped(parts[i]);
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    SyncRecord r;
    r.href = texts[0];
    r.uid = texts[1];
    r.etag = texts[2];
    if (texts[3] != "0" && texts[3] != "1")
        return std::nullopt;
    r.createdHere = texts[3] == "1";
    r.key = {texts[4], texts[5], texts[6], texts[7]};
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
        r.synced.field(f) = texts[static_cast<std::size_t>(4 + keyFields + f)];
    if (r.href.empty())
        return std::nullopt;
    return r;
}

// Index of the record belonging to the list's entry at index, if any.
std::optional<std::size_t> recordOf(const SyncState &state, const BirthdayList &list, int index)
{
    const std::vector<std::optional<int>> entryOfRecord = matchRecords(list, state.records);
    for (std::size_t r = 0; r < entryOfRecord.size(); ++r) {
        if (entryOfRecord[r] == index)
            return r;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::optional<int>> matchRecords(const BirthdayList &list, const std::vector<SyncRecord> &records)
{
    std::vector<EntryIdentity> keys;
    keys.reserve(records.size());
    for (const SyncRecord &r : records)
        keys.push_back(r.key);
    return matchEntries(keys, list);
}

bool isContactField(int field)
{
    return field >= 0 && field < BirthdayEntry::fieldCount && field != BirthdayEntry::RemindOn &&
           field != BirthdayEntry::RemindArmed && field != BirthdayEntry::PicturePath;
}

bool sameContactFields(const BirthdayEntry &a, const BirthdayEntry &b)
{
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
        if (isContactField(f) && a.field(f) != b.field(f))
            return false;
    return true;
}

std::string formatSyncState(const SyncState &state)
{
    std::string out(header);
    out += '\n';
    out += "book\t" + escaped(state.book) + '\n';
    out += "token\t" + escaped(state.syncToken) + '\n';
    for (const SyncRecord &r : state.records)
        appendRecord(out, "record", r);
    for (const SyncRecord &r : state.deletions)
        appendRecord(out, "deleted", r);
    for (const std::string &line : state.otherLines) {
        out += line;
        out += '\n';
    }
    return out;
}

std::optional<SyncState> parseSyncState(std::string_view bytes)
{
    SyncState state;
    SyncRecord *last = nullptr; // the record a "written" line belongs to
    bool first = true;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // A text's own CR is written escaped: a CR at the end is part of the line end.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (first) {
            if (line != header)
                return std::nullopt;
            first = false;
            continue;
        }
        const auto parts = splitTabs(line);
        if (parts[0] == "book" || parts[0] == "token") {
            if (parts.size() != 2)
                return std::nullopt;
            auto text = unescaped(parts[1]);
            if (!text)
                return std::nullopt;
            (parts[0] == "book" ? state.book : state.syncToken) = std::move(*text);
        } else if (parts[0] == "record" || parts[0] == "deleted") {
            auto record = readRecord(parts);
            if (!record)
                return std::nullopt;
            auto &records = parts[0] == "record" ? state.records : state.deletions;
            records.push_back(std::move(*record));
            last = &records.back();
        } else if (parts[0] == "written") {
            if (parts.size() != 3)
                return std::nullopt;
            // One not right after its record is an older version's leftover: forgotten.
            if (last && last->href == unescaped(parts[1]) && last->written.empty()) {
                for (std::string_view rest = parts[2]; !rest.empty();) {
                    const std::size_t space = rest.find(' ');
                    const std::string_view fp = rest.substr(0, space);
                    if (!isFingerprint(fp))
                        return std::nullopt;
                    last->written.emplace_back(fp);
                    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
                }
            }
            last = nullptr;
            continue;
        } else {
            // What a later version adds: kept for it, written back as it came.
            state.otherLines.emplace_back(line);
        }
    }
    if (first)
        return std::nullopt;
    return state;
}

LoadedSyncState loadSyncState(const std::string &path)
{
    LoadedSyncState loaded;
    const Loaded<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        const bool absent = status.type() == std::filesystem::file_type::not_found;
        loaded.outcome = absent ? LoadedSyncState::Outcome::Absent : LoadedSyncState::Outcome::Unreadable;
        return loaded;
    }
    std::optional<SyncState> state = parseSyncState(*bytes);
    if (!state) {
        loaded.outcome = LoadedSyncState::Outcome::Unreadable;
        return loaded;
    }
    loaded.outcome = LoadedSyncState::Outcome::Read;
    loaded.state = std::move(*state);
    return loaded;
}

bool saveSyncState(const std::string &path, const SyncState &state)
{
    return writeFileAtomically(path, formatSyncState(state));
}

std::string unreadableStateCopy(const std::string &path)
{
    const std::filesystem::path state(path);
    std::filesystem::path copy = state;
    copy.replace_filename(state.stem().string() + "-unreadable" + state.extension().string());
    return copy.string();
}

bool keepUnreadableState(const std::string &path)
{
    const Loaded<std::string> bytes = readFileBytes(path);
    return bytes && writeFileAtomically(unreadableStateCopy(path), *bytes);
}

bool setStateAside(const std::string &path)
{
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)
        return true;
    std::filesystem::rename(path, unreadableStateCopy(path), error);
    return !error;
}

void recordEdit(SyncState &state, const BirthdayList &before, int index, const BirthdayEntry &after)
{
    if (const auto r = recordOf(state, before, index))
        state.records[*r].key = EntryIdentity::of(after);
}

void recordDeletion(SyncState &state, const BirthdayList &before, int index)
{
    if (const auto r = recordOf(state, before, index)) {
        state.deletions.push_back(state.records[*r]);
        state.records.erase(state.records.begin() + static_cast<std::ptrdiff_t>(*r));
    }
}

void recordDeleteAll(SyncState &state, const BirthdayList &before)
{
    for (int i = before.entryCount() - 1; i >= 0; --i)
        recordDeletion(state, before, i);
}

void recordRestore(SyncState &state, const BirthdayEntry &entry)
{
    const EntryIdentity key = EntryIdentity::of(entry);
    for (auto it = state.deletions.rbegin(); it != state.deletions.rend(); ++it) {
        if (it->key == key) {
            state.records.push_back(*it);
            state.deletions.erase(std::next(it).base());
            return;
        }
    }
}

SyncStateLock::SyncStateLock(const std::string &statePath, int waitMs)
{
    const std::string path = statePath + ".lock";
    fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd_)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
            outcome_ = Outcome::Taken;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            fd_.reset(); // a file system without locks
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            fd_.reset();
            outcome_ = Outcome::Busy;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace gw::sync
