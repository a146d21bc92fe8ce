#pragma once
// vCard 2.1, 3.0 and 4.0 as address books really write them. A card keeps
// every content line as read (its exact bytes, folded, plus the parsed
// group, name, parameters and unfolded value), so a card can be written back
// with only some properties changed and all others byte for byte as they were.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::vcard {

enum class Version { V21, V30, V40 };

struct Parameter {
    std::string name;                // upper case; a bare 2.1 value gets TYPE or ENCODING
    std::vector<std::string> values; // quotes removed, RFC 6868 ^-escapes resolved
};

struct ContentLine {
    std::string group;    // "item1" of "item1.TEL", as written; empty when none
    std::string name;     // upper case ("TEL", "X-SOCIALPROFILE")
    std::string nameText; // the name as written, for messages and rewriting
    std::vector<Parameter> parameters;
    std::string rawValue; // unfolded, still escaped and encoded (QP soft breaks removed)
    std::string raw;      // exact bytes of the line as read, folds included, no line end;
                          // empty for a line made or changed here (it is formatted anew)
                          // A blank line of the file is kept with an empty name.

    // First value of a parameter (name in any case); nothing when absent.
    std::optional<std::string> parameter(std::string_view name) const;
    // Is one of the parameter's values equal to value (case-insensitive)?
    bool hasParameterValue(std::string_view name, std::string_view value) const;
};

struct Card {
    Version version = Version::V30;
    std::vector<ContentLine> lines; // in file order, BEGIN and END included
    std::string lineEnd = "\r\n";   // the card's own line end, kept when rewriting

    // First line with the property name (any case); nullptr when none.
    const ContentLine *find(std::string_view name) const;
    ContentLine *find(std::string_view name);
    std::vector<const ContentLine *> findAll(std::string_view name) const;

    // Replaces the value of the first line of that name (keeping its group and
    // parameters other than ENCODING/CHARSET), or adds a line before END.
    // The value is plain text; it is escaped and encoded for the card's version.
    void setText(std::string_view name, std::string_view text);
    // The same for structured values (N, ADR): each component escaped alone.
    void setComponents(std::string_view name, const std::vector<std::string> &components);
    // Replaces or adds a line whose value is already in vCard form (BDAY, PHOTO).
    void setRawValue(std::string_view name, std::string_view rawValue,
                     std::vector<Parameter> parameters = {});
    void removeAll(std::string_view name);
    // A new line before END with a value already in vCard form.
    ContentLine &add(std::string_view name, std::string_view rawValue,
                     std::vector<Parameter> parameters = {});
};

// Gives one line a new value in vCard form; the line is then formatted anew.
void setRawValue(ContentLine &line, std::string_view rawValue);

enum class ParseError {
    None,
    NotVCard, // no BEGIN:VCARD anywhere
    Empty,    // nothing but blanks (or nothing at all)
    BadCard,  // one card that does not parse
};

struct CardResult {
    std::optional<Card> card; // nothing when the card could not be read
    std::string error;        // why, in English, for logs and the command line
};

struct ParseResult {
    ParseError error = ParseError::None; // for the whole file
    std::vector<CardResult> cards;       // in file order
};

// Files above this size are refused before reading.
constexpr std::size_t maxFileBytes = 20u * 1024u * 1024u;

ParseResult parse(std::string_view bytes);

// The card as bytes: untouched lines exactly as read, others formatted and
// folded at 75 octets, each followed by the card's line end.
std::string write(const Card &card);

// A new empty vCard 3.0 card (BEGIN, VERSION, END).
Card newCard();

// --- values ---

// The line's value as UTF-8 text: quoted-printable and CHARSET decoded,
// escapes (\n \, \; \\) resolved.
std::string textValue(const ContentLine &line);
// The same for a structured value, split at unescaped ";".
std::vector<std::string> components(const ContentLine &line);
// Escaped for a text value (\\, \n, \, and \;).
std::string escapeText(std::string_view text);

// Embedded binary data (3.0 ENCODING=b, 2.1 BASE64, 4.0 data: address);
// nothing for a link or undecodable data. At most maxBytes decoded bytes.
std::optional<std::string> binaryValue(const ContentLine &line, std::size_t maxBytes);
std::string base64Encode(std::string_view bytes);

// --- birthdays ---

struct PartialDate {
    int day = 1;
    int month = 1;
    std::optional<int> year;
    bool operator==(const PartialDate &) const = default;
};

// The date of a BDAY line in every form exports write (19700310, 1970-03-10,
// 1970-03-10T00:00:00Z as written without shifting, --0310, --03-10); nothing
// for text or an impossible date. Without a year: --0310 and --03-10, also
// as the text value Google writes for them (VALUE=text); Apple's placeholder
// year named by X-APPLE-OMIT-YEAR (1604-03-10); the year 0000 that
// Evolution's dates have when none was given.
std::optional<PartialDate> parseBirthday(const ContentLine &line);
std::optional<PartialDate> parseDateText(std::string_view text);

// BDAY value in the card's version: 1970-03-10 / --03-10 for 3.0 and 4.0
// (4.0: 19700310 / --0310), 19700310 for 2.1.
std::string formatBirthday(Version version, const PartialDate &date);

// The year Apple writes in place of one it omits.
inline constexpr int appleOmittedYear = 1604;

// Sets the card's BDAY to the date in the card's own form: with a year as
// formatBirthday writes it; without one --0310 (4.0, 2.1) or --03-10 (3.0),
// or, in a 3.0 card whose birthday already had Apple's X-APPLE-OMIT-YEAR,
// Apple's form 1604-03-10 with that parameter, which Apple's own programs
// read. Every writer of a card's birthday goes through here.
void setBirthday(Card &card, const PartialDate &date);

} // namespace gw::vcard
