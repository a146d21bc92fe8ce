#pragma once
// Which list entry belongs to which card of the address book, kept beside the
// settings. The list file keeps its 16 fields; everything the sync needs to
// know about the server lives here. Texts are kept as exact bytes.

#include "core/birthdaylist.h"
#include "core/entryidentity.h"
#include "core/files.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::sync {

// The fields that travel to and from the card: all but remindOn, remindArmed
// and picturePath, which stay local.
bool isContactField(int field);
bool sameContactFields(const BirthdayEntry &a, const BirthdayEntry &b);

struct SyncRecord {
    std::string href; // path on the server
    std::string uid;
    std::string etag;
    bool createdHere = false; // the card was made by Gladwick from an entry
    EntryIdentity key;        // the entry it belongs to, as it is in the list now
    BirthdayEntry synced;     // the entry's fields as last synced: the base of a merge
    // Fingerprints of the card's lines as Gladwick wrote them at its last push:
    // the card may be deleted only while it holds nothing else.
    std::vector<std::string> written;

    bool operator==(const SyncRecord &) const = default;
};

struct SyncState {
    std::string book;      // the address book these records belong to
    std::string syncToken; // empty: no token yet, or the server has none
    std::vector<SyncRecord> records;
    std::vector<SyncRecord> deletions;   // entries the user deleted, not yet pushed
    std::vector<std::string> otherLines; // lines of a kind this version does not know, kept as read

    bool operator==(const SyncState &) const = default;
};

// For every record, the index of its entry in the list, or none.
std::vector<std::optional<int>> matchRecords(const BirthdayList &list,
                                             const std::vector<SyncRecord> &records);

inline constexpr std::string_view syncStateFileName = "sync-state.txt";

std::string formatSyncState(const SyncState &state);
// Nothing when the bytes are not a sync state of this kind. Lines may end in
// LF or CR LF, the last one in nothing; a line of a kind it does not know is
// kept in otherLines.
std::optional<SyncState> parseSyncState(std::string_view bytes);

struct LoadedSyncState {
    enum class Outcome {
        Read,
        Absent,     // no file: a profile that never synced, or one starting over
        Unreadable, // not a regular file, not readable, or not a sync state of this kind
    };
    Outcome outcome = Outcome::Absent;
    SyncState state; // empty unless read

    bool unreadable() const { return outcome == Outcome::Unreadable; }
};

// Only a regular file is read (a pipe is refused at once). An absent state
// pairs every entry anew by name and date; an unreadable one must not be
// taken for absent, or the deletions it holds would be forgotten.
LoadedSyncState loadSyncState(const std::string &path);
bool saveSyncState(const std::string &path, const SyncState &state); // atomic replace

// Where an unreadable state is copied beside itself ("sync-state-unreadable.txt").
std::string unreadableStateCopy(const std::string &path);
// Copies the state as it is to that name; the state itself stays untouched.
bool keepUnreadableState(const std::string &path);
// Starting over: the state moves to that name, so the next sync pairs the
// entries and the cards anew. True when no state is left at path.
bool setStateAside(const std::string &path);

// One sync of a profile at a time, and no state write of Gladwick's under a
// sync: an advisory lock on a file beside the state, held while the object
// lives and let go by the system when its process ends.
class SyncStateLock {
public:
    enum class Outcome {
        Taken,
        Busy,   // another process holds it
        NoFile, // the lock file cannot be made: nobody can hold it, go on unlocked
    };
    // Waits up to waitMs for another holder to let go; 0: tries once.
    explicit SyncStateLock(const std::string &statePath, int waitMs = 0);
    Outcome outcome() const { return outcome_; }
    bool busy() const { return outcome_ == Outcome::Busy; }

private:
    FileDescriptor fd_;
    Outcome outcome_ = Outcome::NoFile;
};

// What the running Gladwick tells the state as the user works, so a rename
// carries its record along and a deletion is pushed at the next sync.
// Equal duplicates are told apart by their position among entries of that identity.
void recordEdit(SyncState &state, const BirthdayList &before, int index, const BirthdayEntry &after);
void recordDeletion(SyncState &state, const BirthdayList &before, int index);
void recordDeleteAll(SyncState &state, const BirthdayList &before);
// An undone deletion: the entry's card is its own again, not a deletion to push.
void recordRestore(SyncState &state, const BirthdayEntry &entry);

} // namespace gw::sync
