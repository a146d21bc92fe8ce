#pragma once
// A contact card and a birthday entry, both ways, and the import rules:
// which card becomes a new entry, which is already in the list, which
// lacks a date, and where the 500-entry limit cuts off.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "formats/vcard.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gw::vcard {

// The card's name as the list stores it: FN, else N as "given family".
std::string cardName(const Card &card);

// The date the entry would hold: the year dropped when the editor would refuse it
// (before 1500, or a date after today), which makes it a birthday without a year.
std::optional<PartialDate> cardBirthday(const Card &card, const CalendarDate &today);

// The 16 fields from a card. Without a usable year the date fields hold what is
// known and birthYear is empty. picturePath stays empty (the caller saves the photo).
BirthdayEntry entryFromCard(const Card &card, const CalendarDate &today);

// Fills or changes the card's contact properties from the entry (FN, N, BDAY,
// first TEL, first EMAIL, first ADR, the Facebook and Twitter URLs,
// X-GLADWICK-GIFT-IDEAS) in the card's own version; every other line stays as it was.
void updateCardFromEntry(Card &card, const BirthdayEntry &entry);

// A new vCard 3.0 card for an entry (no UID line for an empty uid); the
// photo, when given, is picture bytes of photoType ("PNG", "JPEG").
Card cardFromEntry(const BirthdayEntry &entry, std::string_view uid, const std::string *photo = nullptr,
                   std::string_view photoType = "PNG");

// The entry's date when its fields hold a real date (number-reading rule);
// without a known year (core's rule) a day and month that some year has.
std::optional<PartialDate> entryDate(const BirthdayEntry &entry);

// Photos larger than this (decoded) are not taken.
constexpr std::size_t maxPhotoBytes = 8u * 1024u * 1024u;

enum class ImportStatus {
    New,           // ticked, will be appended
    AlreadyInList, // the name is in the list, or earlier in the same file
    NoUsableDate,  // BDAY is text or not a possible date
    ListFull,      // past the 500-entry limit
    CouldNotRead,  // the card does not parse, or has no name
};

struct ImportRow {
    int cardIndex = 0; // position among the file's cards
    ImportStatus status = ImportStatus::New;
    BirthdayEntry entry;              // name and date as shown; complete for New
    std::optional<PartialDate> date;  // as shown (year may be missing)
    std::optional<std::string> photo; // encoded picture bytes, not yet decoded
    std::string error;                // for CouldNotRead
    bool fieldsCut = false;           // a text was longer than the list keeps
};

struct ImportPlan {
    std::vector<ImportRow> rows; // one per card with a BDAY, or that could not be read
    int cardCount = 0;
    int withoutBirthday = 0; // cards left out, not listed
    int count(ImportStatus status) const;
};

ImportPlan planImport(const ParseResult &parsed, const BirthdayList &list, const CalendarDate &today);

// The rows to import when the user ticked `ticked` (by row index): New rows
// ticked, in file order, never past the list's room.
std::vector<int> rowsToImport(const ImportPlan &plan, const std::vector<bool> &ticked, int roomLeft);

// A file name for a person's picture: the name with "/", control bytes and
// the characters file names may not hold replaced by "_", no leading ".",
// at most 200 bytes with ".png", made unique by " (2)", " (3)", … as taken() says.
std::string pictureFileName(std::string_view personName,
                            const std::function<bool(const std::string &)> &taken);

} // namespace gw::vcard
