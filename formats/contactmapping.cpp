#include "formats/contactmapping.h"

#include "core/textrules.h"
#include "formats/textconvert.h"

#include <algorithm>

namespace gw::vcard {

namespace {

constexpr std::string_view giftProperty = "X-GLADWICK-GIFT-IDEAS";

std::string trimmedText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// A stored field: single line, no surrounding blanks.
std::string fieldText(std::string_view text)
{
    return trimmedText(singleLine(text));
}

std::string joinNonEmpty(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string &p : parts) {
        if (p.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += p;
    }
    return out;
}

std::string lowerText(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return out;
}

enum class LinkKind { Other, Facebook, GooglePlus, Twitter };

bool hostIs(std::string_view host, std::string_view domain)
{
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
}

LinkKind linkKind(std::string_view address)
{
    std::string_view rest = address;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    rest = rest.substr(0, rest.find(':'));
    const std::string host = lowerText(rest);
    if (hostIs(host, "facebook.com") || hostIs(host, "fb.com"))
        return LinkKind::Facebook;
    if (hostIs(host, "twitter.com") || hostIs(host, "x.com"))
        return LinkKind::Twitter;
    if (host == "plus.google.com")
        return LinkKind::GooglePlus;
    return LinkKind::Other;
}

std::string linkValue(const ContentLine &line)
{
    return fieldText(textValue(line));
}

// 4.0 writes TEL and EMAIL as addresses ("tel:+49 30 1234").
std::string withoutScheme(std::string text, std::string_view scheme)
{
    if (text.size() > scheme.size() && lowerText(text.substr(0, scheme.size())) == scheme)
        text.erase(0, scheme.size());
    return text;
}

std::string phoneOf(const ContentLine &line)
{
    return fieldText(withoutScheme(textValue(line), "tel:"));
}

std::string emailOf(const ContentLine &line)
{
    return fieldText(withoutScheme(textValue(line), "mailto:"));
}

struct AddressLines {
    std::string street;
    std::string place;
    std::string country;
};

AddressLines addressOf(const ContentLine &line)
{
    std::vector<std::string> parts = components(line);
    parts.resize(std::max<std::size_t>(parts.size(), 7));
    return {fieldText(parts[2]), fieldText(joinNonEmpty({fieldText(parts[5]), fieldText(parts[3])})),
            fieldText(parts[6])};
}

std::string twoDigitFree(int value)
{
    return std::to_string(value);
}

bool dateAfter(const PartialDate &date, const CalendarDate &today)
{
    if (*date.year != today.year)
        return *date.year > today.year;
    if (date.month != today.month)
        return date.month > today.month;
    return date.day > today.day;
}

std::string utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

} // namespace

std::string cardName(const Card &card)
{
    if (const ContentLine *fn = card.find("FN")) {
        std::string name = fieldText(textValue(*fn));
        if (!name.empty())
            return name;
    }
    if (const ContentLine *n = card.find("N")) {
        std::vector<std::string> parts = components(*n);
        parts.resize(std::max<std::size_t>(parts.size(), 2));
        return fieldText(joinNonEmpty({fieldText(parts[1]), fieldText(parts[0])}));
    }
    return {};
}

std::optional<PartialDate> cardBirthday(const Card &card, const CalendarDate &today)
{
    const ContentLine *bday = card.find("BDAY");
    if (!bday)
        return std::nullopt;
    std::optional<PartialDate> date = parseBirthday(*bday);
    if (date && date->year && (*date->year < 1500 || dateAfter(*date, today)))
        date->year.reset();
    return date;
}

BirthdayEntry entryFromCard(const Card &card, const CalendarDate &today)
{
    BirthdayEntry entry;
    entry.name = cardName(card);
    if (const std::optional<PartialDate> date = cardBirthday(card, today)) {
        entry.birthDay = twoDigitFree(date->day);
        entry.birthMonth = twoDigitFree(date->month);
        if (date->year)
            entry.birthYear = std::to_string(*date->year);
    }
    entry.remindOn = "1";
    entry.remindArmed = "1";
    if (const ContentLine *tel = card.find("TEL"))
        entry.contactField1 = phoneOf(*tel);
    if (const ContentLine *email = card.find("EMAIL"))
        entry.contactField2 = emailOf(*email);
    if (const ContentLine *adr = card.find("ADR")) {
        const AddressLines lines = addressOf(*adr);
        entry.contactLine1 = lines.street;
        entry.contactLine2 = lines.place;
        entry.contactLine3 = lines.country;
    }
    for (const ContentLine &line : card.lines) {
        if (line.name != "URL" && line.name != "X-SOCIALPROFILE")
            continue;
        const std::string address = linkValue(line);
        switch (linkKind(address)) {
        case LinkKind::Facebook:
            if (entry.facebookLink.empty())
                entry.facebookLink = address;
            break;
        case LinkKind::Twitter:
            if (entry.twitterLink.empty())
                entry.twitterLink = address;
            break;
        case LinkKind::GooglePlus:
            if (entry.googlePlusLink.empty())
                entry.googlePlusLink = address;
            break;
        case LinkKind::Other:
            break;
        }
    }
    if (const ContentLine *gifts = card.find(giftProperty))
        entry.giftIdeas = fieldText(textValue(*gifts));
    return entry;
}

std::optional<PartialDate> entryDate(const BirthdayEntry &entry)
{
    const std::int64_t day = readNumber(entry.birthDay);
    const std::int64_t month = readNumber(entry.birthMonth);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    PartialDate date{static_cast<int>(day), static_cast<int>(month), std::nullopt};
    if (yearKnown(entry.birthYear)) {
        const std::int64_t year = readNumber(entry.birthYear);
        if (year < 1 || year > 9999)
            return std::nullopt;
        date.year = static_cast<int>(year);
    }
    // Checked by the same rule the reader uses.
    if (!parseDateText(formatBirthday(Version::V40, date)))
        return std::nullopt;
    return date;
}

void updateCardFromEntry(Card &card, const BirthdayEntry &entry)
{
    const CalendarDate farFuture{31, 12, 9999};
    const BirthdayEntry current = entryFromCard(card, farFuture);

    if (cardName(card) != entry.name) {
        card.setText("FN", entry.name);
        const std::size_t space = entry.name.rfind(' ');
        const std::string family = space == std::string::npos ? entry.name : entry.name.substr(space + 1);
        const std::string given = space == std::string::npos ? std::string() : entry.name.substr(0, space);
        std::vector<std::string> parts{family, given, "", "", ""};
        if (const ContentLine *n = card.find("N")) {
            std::vector<std::string> old = components(*n);
            for (std::size_t i = 2; i < old.size() && i < parts.size(); ++i)
                parts[i] = old[i];
        }
        card.setComponents("N", parts);
    }

    const std::optional<PartialDate> date = entryDate(entry);
    if (date && cardBirthday(card, farFuture) != date)
        setBirthday(card, *date);

    auto firstLine = [&](std::string_view name) {
        return std::find_if(card.lines.begin(), card.lines.end(),
                            [&](const ContentLine &l) { return l.name == name; });
    };
    auto setSimple = [&](std::string_view name, const std::string &was, const std::string &now) {
        if (was == now)
            return;
        auto it = firstLine(name);
        if (now.empty()) {
            if (it != card.lines.end())
                card.lines.erase(it);
            return;
        }
        if (it != card.lines.end())
            std::erase_if(it->parameters, [](const Parameter &p) { return p.name == "VALUE"; });
        card.setText(name, now);
    };
    setSimple("TEL", current.contactField1, entry.contactField1);
    setSimple("EMAIL", current.contactField2, entry.contactField2);

    if (current.contactLine1 != entry.contactLine1 || current.contactLine2 != entry.contactLine2 ||
        current.contactLine3 != entry.contactLine3) {
        std::vector<std::string> parts(7);
        if (const ContentLine *adr = card.find("ADR")) {
            parts = components(*adr);
            parts.resize(std::max<std::size_t>(parts.size(), 7));
        }
        parts[2] = entry.contactLine1;
        // "12345 Berlin": a leading token with a digit is the postal code.
        const std::string &place = entry.contactLine2;
        const std::size_t space = place.find(' ');
        const std::string head = place.substr(0, space);
        if (space != std::string::npos &&
            std::any_of(head.begin(), head.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            parts[5] = head;
            parts[3] = place.substr(space + 1);
        } else {
            parts[5].clear();
            parts[3] = place;
        }
        parts[6] = entry.contactLine3;
        const bool empty =
            std::all_of(parts.begin(), parts.end(), [](const std::string &p) { return p.empty(); });
        if (empty) {
            if (auto it = firstLine("ADR"); it != card.lines.end())
                card.lines.erase(it);
        } else {
            card.setComponents("ADR", parts);
        }
    }

    auto setLink = [&](LinkKind kind, const std::string &was, const std::string &now) {
        if (was == now)
            return;
        auto it = std::find_if(card.lines.begin(), card.lines.end(), [&](const ContentLine &l) {
            return (l.name == "URL" || l.name == "X-SOCIALPROFILE") && linkKind(linkValue(l)) == kind;
        });
        if (now.empty()) {
            if (it != card.lines.end())
                card.lines.erase(it);
        } else if (it != card.lines.end()) {
            setRawValue(*it, now);
        } else if (std::none_of(card.lines.begin(), card.lines.end(), [&](const ContentLine &l) {
                       return l.name == "URL" && linkValue(l) == now;
                   })) {
            // A link on another host is not recognised when read back: add it only once.
            card.add("URL", now);
        }
    };
    setLink(LinkKind::Facebook, current.facebookLink, entry.facebookLink);
    setLink(LinkKind::GooglePlus, current.googlePlusLink, entry.googlePlusLink);
    setLink(LinkKind::Twitter, current.twitterLink, entry.twitterLink);

    if (current.giftIdeas != entry.giftIdeas) {
        if (entry.giftIdeas.empty())
            card.removeAll(giftProperty);
        else
            card.setText(giftProperty, entry.giftIdeas);
    }
}

Card cardFromEntry(const BirthdayEntry &entry, std::string_view uid, const std::string *photo,
                   std::string_view photoType)
{
    Card card = newCard();
    if (!uid.empty())
        card.add("UID", escapeText(uid));
    updateCardFromEntry(card, entry);
    if (photo && !photo->empty())
        card.add("PHOTO", base64Encode(*photo), {{"ENCODING", {"b"}}, {"TYPE", {std::string(photoType)}}});
    return card;
}

int ImportPlan::count(ImportStatus status) const
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [&](const ImportRow &r) { return r.status == status; }));
}

ImportPlan planImport(const ParseResult &parsed, const BirthdayList &list, const CalendarDate &today)
{
    ImportPlan plan;
    const int room = BirthdayList::capacity - list.entryCount();
    int newCount = 0;
    std::vector<std::string> takenNames;
    for (std::size_t i = 0; i < parsed.cards.size(); ++i) {
        const CardResult &result = parsed.cards[i];
        ++plan.cardCount;
        ImportRow row;
        row.cardIndex = static_cast<int>(i);
        if (!result.card) {
            row.status = ImportStatus::CouldNotRead;
            row.error = result.error;
            plan.rows.push_back(std::move(row));
            continue;
        }
        const Card &card = *result.card;
        if (!card.find("BDAY")) {
            ++plan.withoutBirthday;
            continue;
        }
        row.entry = entryFromCard(card, today);
        row.fieldsCut = cutToFieldLimits(row.entry);
        row.date = cardBirthday(card, today);
        if (row.entry.name.empty()) {
            row.status = ImportStatus::CouldNotRead;
            row.error = "the card has no name";
        } else if (!row.date) {
            row.status = ImportStatus::NoUsableDate;
        } else if (findEntryByName(list, row.entry.name) ||
                   std::find(takenNames.begin(), takenNames.end(), row.entry.name) != takenNames.end()) {
            row.status = ImportStatus::AlreadyInList;
        } else if (newCount >= room) {
            row.status = ImportStatus::ListFull;
        } else {
            row.status = ImportStatus::New;
            ++newCount;
            takenNames.push_back(row.entry.name);
            if (const ContentLine *photo = card.find("PHOTO"))
                row.photo = binaryValue(*photo, maxPhotoBytes);
        }
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

std::vector<int> rowsToImport(const ImportPlan &plan, const std::vector<bool> &ticked, int roomLeft)
{
    std::vector<int> chosen;
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        if (static_cast<int>(chosen.size()) >= roomLeft)
            break;
        if (plan.rows[i].status == ImportStatus::New && i < ticked.size() && ticked[i])
            chosen.push_back(static_cast<int>(i));
    }
    return chosen;
}

std::string pictureFileName(std::string_view personName,
                            const std::function<bool(const std::string &)> &taken)
{
    std::string base;
    for (char c : personName) {
        const auto u = static_cast<unsigned char>(c);
        const bool bad =
            u < 32 || u == 127 || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos;
        base += bad ? '_' : c;
    }
    while (!base.empty() && (base.front() == '.' || base.front() == ' '))
        base.erase(0, 1);
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base.empty())
        base = "picture";
    constexpr std::size_t maxBytes = 200;
    for (int n = 1;; ++n) {
        const std::string suffix = (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".png";
        const std::string candidate = utf8Prefix(base, maxBytes - suffix.size()) + suffix;
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace gw::vcard
