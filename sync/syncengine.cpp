#include "sync/syncengine.h"

#include "core/calendar.h"
#include "core/textrules.h"
#include "formats/contactmapping.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <utility>

namespace gw::sync {

namespace {

constexpr std::string_view giftProperty = "X-GLADWICK-GIFT-IDEAS";

std::string upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A day and a month; the year may be unknown.
bool hasBirthday(const BirthdayEntry &entry)
{
    return !entry.birthDay.empty() && !entry.birthMonth.empty();
}

// Does the card hide the year of a birthday known with one (the same day and
// month, the year hidden or missing), as phones do? Then the year is hidden
// from view only: the entry keeps it, and the card is not given it back.
bool hidesYearOf(const BirthdayEntry &card, const BirthdayEntry &known)
{
    return !yearKnown(card.birthYear) && yearKnown(known.birthYear) &&
           readNumber(card.birthDay) == readNumber(known.birthDay) &&
           readNumber(card.birthMonth) == readNumber(known.birthMonth);
}

// What the card says about an entry known as `known`: its own fields, with
// the known year where it hides it.
struct CardSide {
    BirthdayEntry theirs;
    bool yearHidden = false;
};
CardSide cardSide(BirthdayEntry onCard, const BirthdayEntry &known)
{
    const bool hidden = hidesYearOf(onCard, known);
    if (hidden)
        onCard.birthYear = known.birthYear;
    return {std::move(onCard), hidden};
}

std::string cardUid(const vcard::Card &card)
{
    const vcard::ContentLine *uid = card.find("UID");
    return uid ? vcard::textValue(*uid) : std::string();
}

// The bytes to PUT: CR LF ends every line, as vCard wants it, whatever the card
// came with (an XML reader hands address data over with LF); the lines
// themselves keep their bytes, folds included.
std::string cardBytes(vcard::Card card)
{
    card.lineEnd = "\r\n";
    for (vcard::ContentLine &line : card.lines) {
        std::string raw;
        raw.reserve(line.raw.size());
        for (std::size_t i = 0; i < line.raw.size(); ++i) {
            if (line.raw[i] == '\n' && (i == 0 || line.raw[i - 1] != '\r'))
                raw += '\r';
            raw += line.raw[i];
        }
        line.raw = std::move(raw);
    }
    return vcard::write(card);
}

// What Gladwick has written of `card` once it changed `fetched` into it: the
// lines it wrote before and left as they were, and the lines it changed now.
std::vector<std::string> writtenAfterUpdate(const vcard::Card &fetched, const vcard::Card &card,
                                            const std::vector<std::string> &before)
{
    const std::vector<std::string> old = lineFingerprints(fetched);
    const std::set<std::string> oldSet(old.begin(), old.end());
    const std::set<std::string> beforeSet(before.begin(), before.end());
    std::vector<std::string> result;
    for (const std::string &fp : lineFingerprints(card))
        if (beforeSet.count(fp) || !oldSet.count(fp))
            result.push_back(fp);
    return result;
}

// The card as fetched with only what Gladwick keeps changed to `entry`; a
// card that hides the year keeps it hidden.
PushAction cardUpdate(const ServerCard &sc, const std::string &href, const BirthdayEntry &entry,
                      SyncRecord record, bool yearHidden)
{
    vcard::Card card = *sc.card;
    BirthdayEntry onCard = entry;
    if (yearHidden)
        onCard.birthYear.clear();
    vcard::updateCardFromEntry(card, onCard);
    record.synced = entry;
    record.written = writtenAfterUpdate(*sc.card, card, record.written);
    return {PushKind::Update, href, sc.etag, cardBytes(std::move(card)), std::move(record)};
}

} // namespace

int SyncPlan::removals() const
{
    return counts.removedHere;
}

bool SyncPlan::isMassRemoval() const
{
    const int n = removals();
    return n > 10 || (n > 1 && n * 4 > bookSize);
}

std::vector<std::string> lineFingerprints(const vcard::Card &card)
{
    std::vector<std::string> result;
    for (const vcard::ContentLine &line : card.lines) {
        if (line.name.empty() || line.name == "BEGIN" || line.name == "END" || line.name == "VERSION" ||
            line.name == "PRODID" || line.name == "REV")
            continue;
        // FNV-1a over the line's parts, each closed by a byte no part holds.
        std::uint64_t hash = 14695981039346656037ull;
        auto add = [&hash](std::string_view text) {
            for (const char c : text) {
                hash ^= static_cast<unsigned char>(c);
                hash *= 1099511628211ull;
            }
            hash ^= 0xffu;
            hash *= 1099511628211ull;
        };
        // Case and folding are how a server or client writes the line, not what it says.
        add(upper(line.group));
        add(line.name);
        for (const vcard::Parameter &parameter : line.parameters) {
            add(parameter.name);
            for (const std::string &value : parameter.values)
                add(upper(value));
        }
        add(line.rawValue);
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        result.emplace_back(hex);
    }
    return result;
}

bool holdsOnlyLinesWritten(const vcard::Card &card, const std::vector<std::string> &written)
{
    if (written.empty())
        return false; // nothing recorded: what the card holds may be anybody's
    const std::set<std::string> ours(written.begin(), written.end());
    const std::vector<std::string> held = lineFingerprints(card);
    return std::all_of(held.begin(), held.end(), [&](const std::string &fp) { return ours.count(fp) > 0; });
}

std::vector<std::string> cardsToFetch(const BirthdayList &list, const SyncState &state,
                                      const std::vector<ServerRef> &server)
{
    const auto match = matchRecords(list, state.records);
    std::unordered_map<std::string, std::size_t> recordOfHref;
    for (std::size_t r = 0; r < state.records.size(); ++r)
        recordOfHref.emplace(state.records[r].href, r);
    std::set<std::string> deleted;
    for (const SyncRecord &d : state.deletions)
        deleted.insert(d.href);

    std::vector<std::string> hrefs;
    for (const ServerRef &ref : server) {
        const auto it = recordOfHref.find(ref.href);
        bool need = false;
        if (deleted.count(ref.href)) {
            need = true;
        } else if (it == recordOfHref.end()) {
            need = true; // new to us
        } else {
            const SyncRecord &r = state.records[it->second];
            const auto &entry = match[it->second];
            need = r.etag != ref.etag || !entry ||
                   !sameContactFields(list.entries[static_cast<std::size_t>(*entry)], r.synced);
        }
        if (need)
            hrefs.push_back(ref.href);
    }
    return hrefs;
}

namespace {

// The sync's conflict rule: a contact field changed on both sides keeps the
// server's text; Gladwick's is told as a conflict.
BirthdayEntry mergeWithServer(const BirthdayEntry &base, const BirthdayEntry &mine,
                              const BirthdayEntry &theirs, std::vector<FieldConflict> &conflicts)
{
    return mergeFields(base, mine, theirs, Winner::Theirs, &conflicts, isContactField);
}

// One plan in the making. planSync runs the passes in their order: each
// pass adds its records to the state, its pushes and its counts.
class SyncPlanner {
public:
    SyncPlanner(const BirthdayList &list, const SyncState &state, const std::vector<ServerCard> &server,
                const PlanInputs &inputs);

    // Pull: every card the state knows merged with its entry, or its entry
    // removed when the birthday left the book.
    void pullKnownCards();
    // Removals: birthdays deleted in Gladwick leave their cards; the people stay.
    void removeDeletedBirthdays();
    // Pairing: cards new to this profile, paired with an entry of the same
    // name and date, else pulled as new entries.
    void pairNewCards();
    // Push: entries no record speaks for become new cards.
    void pushNewEntries();
    SyncPlan finish();

private:
    void pullKnownCard(const SyncRecord &record, std::optional<std::size_t> entry);
    void pullAsNew(const BirthdayEntry &theirs, SyncRecord next);
    int room() const;

    const BirthdayList &list_;
    const SyncState &state_;
    const std::vector<ServerCard> &server_;
    const PlanInputs &inputs_;
    SyncPlan plan_;
    std::unordered_map<std::string, const ServerCard *> byHref_;
    std::vector<BirthdayEntry> entries_; // the list's entries as the pull changes them
    std::vector<bool> taken_;            // spoken for by a record or a pairing
    std::vector<bool> removed_;          // their birthday left the book
    std::vector<BirthdayEntry> appended_;
};

SyncPlanner::SyncPlanner(const BirthdayList &list, const SyncState &state,
                         const std::vector<ServerCard> &server, const PlanInputs &inputs)
    : list_(list), state_(state), server_(server), inputs_(inputs), entries_(list.entries),
      taken_(list.entries.size(), false), removed_(list.entries.size(), false)
{
    plan_.state.book = state.book;
    plan_.state.syncToken = state.syncToken;
    plan_.state.otherLines = state.otherLines;
    plan_.bookSize = static_cast<int>(state.records.size() + state.deletions.size());
    if (plan_.bookSize == 0)
        plan_.bookSize = static_cast<int>(server.size());
    for (const ServerCard &card : server)
        byHref_.emplace(card.href, &card);
}

int SyncPlanner::room() const
{
    const auto kept = std::count(removed_.begin(), removed_.end(), false);
    return BirthdayList::capacity - static_cast<int>(kept) - static_cast<int>(appended_.size());
}

void SyncPlanner::pullAsNew(const BirthdayEntry &theirs, SyncRecord next)
{
    appended_.push_back(theirs);
    ++plan_.counts.pulledNew;
    next.key = EntryIdentity::of(theirs);
    plan_.state.records.push_back(std::move(next));
}

void SyncPlanner::pullKnownCards()
{
    const std::vector<std::optional<int>> match = matchRecords(list_, state_.records);
    for (std::size_t i = 0; i < state_.records.size(); ++i) {
        std::optional<std::size_t> entry;
        if (match[i])
            entry = static_cast<std::size_t>(*match[i]);
        pullKnownCard(state_.records[i], entry);
    }
}

void SyncPlanner::pullKnownCard(const SyncRecord &r, std::optional<std::size_t> e)
{
    if (e)
        taken_[*e] = true;
    const bool localChanged = e && !sameContactFields(entries_[*e], r.synced);
    const auto found = byHref_.find(r.href);
    if (found == byHref_.end()) {
        // The card left the book. An entry changed here meanwhile goes up as a new card.
        if (e && !localChanged) {
            removed_[*e] = true;
            ++plan_.counts.removedHere;
        } else if (e) {
            taken_[*e] = false;
        }
        return;
    }
    const ServerCard &sc = *found->second;
    if (sc.unreadable)
        ++plan_.counts.unreadable;
    if (!sc.card) {
        // Nothing to merge with (unreadable, or not fetched because nothing changed).
        plan_.state.records.push_back(r);
        return;
    }
    BirthdayEntry onCard = vcard::entryFromCard(*sc.card, inputs_.today);
    cutToFieldLimits(onCard);
    // Measured against what was synced last: a year the phone hid since stays.
    const auto [theirs, yearHidden] = cardSide(std::move(onCard), r.synced);
    SyncRecord next = r;
    next.etag = sc.etag;

    if (!e) {
        // Missing from the list (restored, edited by hand): pulled again, never pushed as gone.
        if (!hasBirthday(theirs))
            return;
        if (room() <= 0) {
            ++plan_.counts.leftOutFull;
            plan_.state.records.push_back(r);
            return;
        }
        next.synced = theirs;
        pullAsNew(theirs, std::move(next));
        return;
    }

    BirthdayEntry &mine = entries_[*e];
    if (!hasBirthday(theirs)) {
        // The birthday was removed elsewhere.
        if (!localChanged) {
            removed_[*e] = true;
            ++plan_.counts.removedHere;
            return;
        }
        next.synced = theirs;
        next.key = EntryIdentity::of(mine);
        plan_.state.records.push_back(next);
        plan_.pushes.push_back(cardUpdate(sc, r.href, mine, next, false));
        return;
    }

    const BirthdayEntry merged = mergeWithServer(r.synced, mine, theirs, plan_.conflicts);
    if (!sameContactFields(merged, mine)) {
        mine = merged;
        ++plan_.counts.pulledChanged;
    }
    next.synced = theirs;
    next.key = EntryIdentity::of(merged);
    plan_.state.records.push_back(next);
    if (!sameContactFields(merged, theirs))
        plan_.pushes.push_back(cardUpdate(sc, r.href, merged, next, yearHidden));
}

void SyncPlanner::removeDeletedBirthdays()
{
    for (const SyncRecord &d : state_.deletions) {
        const auto found = byHref_.find(d.href);
        if (found == byHref_.end())
            continue;
        const ServerCard &sc = *found->second;
        if (!sc.card) {
            plan_.state.deletions.push_back(d); // tried again next time
            continue;
        }
        vcard::Card card = *sc.card;
        if (!card.find("BDAY"))
            continue;
        if (holdsOnlyLinesWritten(card, d.written)) {
            plan_.pushes.push_back({PushKind::Delete, d.href, sc.etag, std::string(), d});
        } else {
            card.removeAll("BDAY");
            card.removeAll(giftProperty);
            plan_.pushes.push_back({PushKind::StripBirthday, d.href, sc.etag, cardBytes(std::move(card)), d});
        }
        plan_.state.deletions.push_back(d);
    }
}

void SyncPlanner::pairNewCards()
{
    std::set<std::string> known; // hrefs a record or deletion speaks for
    for (const std::vector<SyncRecord> *records : {&state_.records, &state_.deletions})
        for (const SyncRecord &r : *records)
            known.insert(r.href);

    for (const ServerCard &sc : server_) {
        if (known.count(sc.href))
            continue;
        if (!sc.card) {
            if (sc.unreadable)
                ++plan_.counts.unreadable;
            continue;
        }
        BirthdayEntry onCard = vcard::entryFromCard(*sc.card, inputs_.today);
        cutToFieldLimits(onCard);
        if (!hasBirthday(onCard))
            continue; // no birthday: left alone
        // The same name and date; a card that hides the year pairs by day and month.
        const auto cardDate = vcard::entryDate(onCard);
        std::optional<std::size_t> pair;
        for (std::size_t i = 0; i < entries_.size() && !pair; ++i) {
            if (taken_[i] || removed_[i] || entries_[i].name != onCard.name)
                continue;
            const auto date = vcard::entryDate(entries_[i]);
            if (date && (date == cardDate || hidesYearOf(onCard, entries_[i])))
                pair = i;
        }
        SyncRecord next;
        next.href = sc.href;
        next.uid = cardUid(*sc.card);
        next.etag = sc.etag;
        next.synced = onCard;
        if (pair) {
            taken_[*pair] = true;
            BirthdayEntry &mine = entries_[*pair];
            const auto [theirs, yearHidden] = cardSide(onCard, mine);
            next.synced = theirs;
            // No common past: a field empty on one side takes the other's text.
            const BirthdayEntry merged = mergeWithServer(BirthdayEntry{}, mine, theirs, plan_.conflicts);
            if (!sameContactFields(merged, mine))
                ++plan_.counts.pulledChanged;
            mine = merged;
            next.key = EntryIdentity::of(merged);
            plan_.state.records.push_back(next);
            if (!sameContactFields(merged, theirs))
                plan_.pushes.push_back(cardUpdate(sc, sc.href, merged, next, yearHidden));
            continue;
        }
        if (room() <= 0) {
            ++plan_.counts.leftOutFull;
            continue;
        }
        pullAsNew(onCard, std::move(next));
    }
}

void SyncPlanner::pushNewEntries()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (taken_[i] || removed_[i])
            continue;
        const BirthdayEntry &entry = entries_[i];
        if (!vcard::entryDate(entry)) {
            ++plan_.counts.undatedEntries;
            continue;
        }
        const std::string uid = inputs_.newUid();
        const std::optional<std::string> photo = inputs_.photoOf ? inputs_.photoOf(entry) : std::nullopt;
        vcard::Card card = vcard::cardFromEntry(entry, uid, photo ? &*photo : nullptr);
        card.add("PRODID", vcard::escapeText(productId));
        SyncRecord record;
        record.href = inputs_.bookPath + uid + ".vcf";
        record.uid = uid;
        record.createdHere = true;
        record.key = EntryIdentity::of(entry);
        record.synced = entry;
        record.written = lineFingerprints(card);
        plan_.pushes.push_back(
            {PushKind::Create, record.href, std::string(), cardBytes(std::move(card)), record});
    }
}

SyncPlan SyncPlanner::finish()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!removed_[i]) {
            plan_.list.entries.push_back(entries_[i]);
            plan_.origins.emplace_back(static_cast<int>(i));
        }
    }
    for (const BirthdayEntry &entry : appended_) {
        plan_.list.entries.push_back(entry);
        plan_.origins.emplace_back(std::nullopt);
    }
    return std::move(plan_);
}

} // namespace

SyncPlan planSync(const BirthdayList &list, const SyncState &state, const std::vector<ServerCard> &server,
                  const PlanInputs &inputs)
{
    SyncPlanner planner(list, state, server, inputs);
    planner.pullKnownCards();
    planner.removeDeletedBirthdays();
    planner.pairNewCards();
    planner.pushNewEntries();
    return planner.finish();
}

void applyPush(SyncState &state, const PushAction &push, const std::string &newEtag)
{
    switch (push.kind) {
    case PushKind::Create: {
        SyncRecord record = push.record;
        record.etag = newEtag;
        state.records.push_back(std::move(record));
        break;
    }
    case PushKind::Update:
        for (SyncRecord &r : state.records) {
            if (r.href == push.href) {
                r = push.record;
                r.etag = newEtag;
            }
        }
        break;
    case PushKind::StripBirthday:
    case PushKind::Delete:
        std::erase_if(state.deletions, [&](const SyncRecord &d) { return d.href == push.href; });
        break;
    }
}

} // namespace gw::sync
