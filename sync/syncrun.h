#pragma once
// One sync with an address book: what the server has, the plan, the pushes,
// and a 412 from a concurrent writer re-pulled and merged again. Blocking: run
// it in a worker thread or a program without windows. The caller writes the
// list (in one step) and the state; nothing here touches the list file.

#include "sync/davclient.h"
#include "sync/syncengine.h"

#include <QUrl>

namespace gw::sync {

struct SyncRunOptions {
    CalendarDate today;
    bool allowMassRemoval = false;
    std::function<std::optional<std::string>(const BirthdayEntry &)> photoOf; // may be empty
    std::function<std::string()> newUid;                                      // empty: random UUIDs
    // The whole sync's deadline: this, and more for each card it moves.
    int deadlineMs = 5 * 60 * 1000;
    int deadlineMsPerRequest = 2000;
};

struct SyncOutcome {
    enum class Status {
        Done,              // the pull is applied; error may still say the pushes stopped part-way
        NeedsConfirmation, // a mass removal: nothing changed, ask first
        Failed,            // nothing changed
    };
    Status status = Status::Failed;
    BirthdayList list;    // the list to write (Done)
    EntryOrigins origins; // each entry's index in the list given, none for one pulled new
    SyncState state;      // the state to write (Done)
    bool listChanged = false;
    SyncCounts counts;
    int pushedNew = 0;
    int pushedChanged = 0;
    int removedOnServer = 0;              // birthdays taken out of cards, or cards deleted
    int rejected = 0;                     // cards the server refused (400, 413, 415)
    int outside = 0;                      // members outside the book, left alone
    int notPushed = 0;                    // changes the server did not take: tried again next time
    int removals = 0;                     // for NeedsConfirmation: how many would go
    std::vector<FieldConflict> conflicts; // the sync's text (the server's) kept
    DavError error;

    int skipped() const { return counts.unreadable + rejected + outside; }
};

SyncOutcome runSync(DavClient &client, const QUrl &book, const BirthdayList &list, const SyncState &state,
                    const SyncRunOptions &options);

// The files of one profile: the list, the sync state, the conflicts file.
struct ProfileFiles {
    std::string list;
    std::string state;
    std::string conflicts;
};

// Reads the list and state, syncs, and writes what changed: the list in one
// atomic step, the state, the conflicts. A list another program wrote
// meanwhile is merged with the sync's, from the list the sync read. A failure
// leaves the list as it was.
SyncOutcome syncProfile(DavClient &client, const QUrl &book, const ProfileFiles &files,
                        const SyncRunOptions &options, const std::string &when);

// One line in English: what was pulled, pushed, removed and the conflicts.
QString summary(const SyncOutcome &outcome);

// The sync's conflicts appended to the conflicts file beside the list (the
// server's text kept); false when it cannot be written.
bool appendConflicts(const std::string &path, const std::vector<FieldConflict> &conflicts,
                     const std::string &when);

} // namespace gw::sync
