#pragma once
// The rules of a two-way sync between the birthday list and an address book,
// without any network: given the list, the sync state and what the server
// holds, what the list becomes and what must be written to the server.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/fieldmerge.h"
#include "core/listmerge.h"
#include "formats/vcard.h"
#include "sync/syncstate.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gw::sync {

struct ServerRef {
    std::string href;
    std::string etag;
};

struct ServerCard {
    std::string href;
    std::string etag;
    std::optional<vcard::Card> card; // the card when its data was fetched and read
    bool unreadable = false;         // fetched, but it does not parse
};

// Which cards' data the plan needs: cards changed on the server or new to the
// state, and the cards of entries changed or deleted in Gladwick.
std::vector<std::string> cardsToFetch(const BirthdayList &list, const SyncState &state,
                                      const std::vector<ServerRef> &server);

enum class PushKind {
    Create,        // a new card for an entry added in Gladwick
    Update,        // the card as fetched with Gladwick's fields changed
    StripBirthday, // a birthday deleted in Gladwick: BDAY and Gladwick's own lines leave the card
    Delete,        // the same for a card that holds nothing but what Gladwick wrote
};

struct PushAction {
    PushKind kind = PushKind::Update;
    std::string href;
    std::string ifMatch; // empty for Create
    std::string vcard;   // the bytes to PUT (not for Delete)
    SyncRecord record;   // what the state keeps once the push is done (its ETag filled in then)
};

struct SyncCounts {
    int pulledNew = 0;      // entries added from the book
    int pulledChanged = 0;  // entries changed from the book
    int removedHere = 0;    // entries removed because their birthday left the book
    int unreadable = 0;     // cards skipped: they do not parse
    int leftOutFull = 0;    // cards past the 500-entry limit
    int undatedEntries = 0; // entries not pushed: their date is not a real date
};

struct SyncPlan {
    BirthdayList list;    // the list with the pull applied
    EntryOrigins origins; // each entry's index in the list given, none for one pulled new
    SyncState state;      // the state with the pull applied; pushes add to it when done
    std::vector<PushAction> pushes;
    std::vector<FieldConflict> conflicts; // the server's text kept
    SyncCounts counts;
    int bookSize = 0; // birthdays in the book before the sync

    // Birthdays this sync would remove from the list because the book lost
    // them. The user's own deletions, pushed to the book, are no such removal.
    int removals() const;
    // More than 10, or more than a quarter of the book (one alone never is).
    bool isMassRemoval() const;
};

struct PlanInputs {
    CalendarDate today;
    std::string bookPath; // the book's path on the server, ending in "/": new cards go below it
    // A new card's UID (random in the program, counted in tests).
    std::function<std::string()> newUid;
    // The entry's picture as PNG bytes when it may go into a new card.
    std::function<std::optional<std::string>(const BirthdayEntry &)> photoOf;
};

SyncPlan planSync(const BirthdayList &list, const SyncState &state, const std::vector<ServerCard> &server,
                  const PlanInputs &inputs);

// The state after one push was done, with the ETag the server gave.
void applyPush(SyncState &state, const PushAction &push, const std::string &newEtag);

// Gladwick's product id in the cards it makes.
inline constexpr std::string_view productId = "-//Gladwick//Birthdays//EN";

// One fingerprint per content line that tells what the line says (group,
// name, parameters, value); the lines every client rewrites (VERSION, PRODID,
// REV) and BEGIN and END have none.
std::vector<std::string> lineFingerprints(const vcard::Card &card);
// Does the card hold nothing but lines Gladwick wrote (as recorded)?
bool holdsOnlyLinesWritten(const vcard::Card &card, const std::vector<std::string> &written);

} // namespace gw::sync
