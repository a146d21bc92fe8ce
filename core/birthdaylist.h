#pragma once
// The birthday table and its list file. Texts are kept as the exact bytes
// read, so untouched fields are written back byte for byte.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "textrules.h"

namespace gw {

// The sixteen fields in the list file's order. All are texts as stored; the
// numbers and flags are read with the number-reading rule where they are used.
struct BirthdayEntry {
    std::string name; // never empty when the editor stores it
    std::string birthDay;
    std::string birthMonth;
    std::string birthYear;
    std::string remindOn;    // "1": remind of this person (the editor's check box)
    std::string remindArmed; // "1" until the coming birthday's reminder is dismissed
    std::string picturePath; // full path; empty for none
    // The labels name the contact fields (the languages' texts, not the code):
    std::string contactField1; // the phone (Text::PhoneFrame)
    std::string contactField2; // the e-mail address (Text::EmailFrame)
    std::string contactLine1;  // three address lines, shown together (Text::ContactFrame)
    std::string contactLine2;
    std::string contactLine3;
    std::string facebookLink; // addresses opened by the three link buttons
    std::string googlePlusLink;
    std::string twitterLink;
    std::string giftIdeas; // also the gift search's keywords

    // The index of each field for field(f), in the list file's order.
    enum Field : int {
        Name,
        BirthDay,
        BirthMonth,
        BirthYear,
        RemindOn,
        RemindArmed,
        PicturePath,
        ContactField1,
        ContactField2,
        ContactLine1,
        ContactLine2,
        ContactLine3,
        FacebookLink,
        GooglePlusLink,
        TwitterLink,
        GiftIdeas,
    };
    static constexpr int fieldCount = GiftIdeas + 1;
    // Field f (0-based) in the order of the list file.
    std::string &field(int f);
    const std::string &field(int f) const;

    bool operator==(const BirthdayEntry &) const = default;
};

struct BirthdayList {
    static constexpr int capacity = 500;
    std::vector<BirthdayEntry> entries;

    int entryCount() const { return static_cast<int>(entries.size()); }
    bool operator==(const BirthdayList &) const = default;
};

// The birth date as the details panel and Reminder show it, the stored texts
// joined by dots: "7.3.1985", and "15.3." for a birthday without a year.
std::string shownBirthDate(const BirthdayEntry &entry);

// The longest text a field may hold, in bytes. Every way into the list (the
// editor, an import, a sync) cuts to it, so that one field can neither make
// the list unreadable nor take the memory of thousands.
std::size_t fieldLimit(int field);
// Each field cut to its limit, never inside a UTF-8 character; true when one was.
bool cutToFieldLimits(BirthdayEntry &entry);

// Highest index whose name equals the text byte for byte; duplicates find the later one.
std::optional<int> findEntryByName(const BirthdayList &list, std::string_view name);
void appendEntry(BirthdayList &list, const BirthdayEntry &entry); // caller keeps it below capacity
void replaceEntry(BirthdayList &list, int index, const BirthdayEntry &entry);
void deleteEntry(BirthdayList &list, int index);
void clearList(BirthdayList &list);

// The fields of a list file one after the other in the file's order: the
// names of all entries, then all birth days, and so on; past the data, empty.
// open skips a byte-order mark and checks the count as parseList does, which
// stores every field; a reader that needs only the first fields stops early.
class ListFieldReader {
public:
    static Loaded<ListFieldReader> open(std::string_view bytes);
    int entryCount() const { return count_; }
    std::string_view next() { return lines_.nextView(); }

private:
    ListFieldReader(LineReader lines, int count) : lines_(lines), count_(count) {}
    LineReader lines_;
    int count_ = 0;
};

// The list file's exact bytes for a list, and the list read from bytes. A
// UTF-8 byte-order mark before the count is skipped. The list is refused
// (CannotHold) when its count is not a number from 0 to 500, when it holds a
// zero byte, and when its lines do not fit the count (1 + 16 x count lines,
// one empty line more at the end allowed): writing such a list back would
// wipe or scramble the file.
std::string formatList(const BirthdayList &list);
Loaded<BirthdayList> parseList(std::string_view bytes);

// CannotOpen when the file cannot be read, else as parseList.
Loaded<BirthdayList> loadList(const std::string &path);
// Atomic replace; refused (false, the file kept) when the list would be
// larger than the readers take.
bool saveList(const std::string &path, const BirthdayList &list);

} // namespace gw
