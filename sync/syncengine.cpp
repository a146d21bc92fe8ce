#include "sync/syncengine.h"

#include "formats/contactmapping.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

namespace gw::sync {

namespace {

constexpr std::string_view giftProperty = "X-GLADWICK-GIFT-IDEAS";

bool hasFullBirthday(const BirthdayEntry &entry)
{
    return !entry.birthDay.empty() && !entry.birthMonth.empty() && !entry.birthYear.empty();
}

std::string cardUid(const vcard::Card &card)
{
    const vcard::ContentLine *uid = card.find("UID");
    return uid ? vcard::textValue(*uid) : std::string();
}

// The card as fetched with only what Gladwick keeps changed to `merged`.
PushAction cardUpdate(const ServerCard &sc, const std::string &href, const BirthdayEntry &merged,
                      SyncRecord record)
{
    vcard::Card card = *sc.card;
    vcard::updateCardFromEntry(card, merged);
    record.synced = merged;
    return {PushKind::Update, href, sc.etag, vcard::write(card), std::move(record)};
}

} // namespace

int SyncPlan::removals() const
{
    int count = counts.removedHere;
    for (const PushAction &push : pushes)
        if (push.kind == PushKind::StripBirthday || push.kind == PushKind::Delete)
            ++count;
    return count;
}

bool SyncPlan::isMassRemoval() const
{
    const int n = removals();
    return n > 10 || (n > 1 && n * 4 > bookSize);
}

bool holdsOnlyGladwicksLines(const vcard::Card &card)
{
    const vcard::ContentLine *prodid = card.find("PRODID");
    if (!prodid || vcard::textValue(*prodid) != productId)
        return false;
    // The lines Gladwick would write for what the card holds, and no others.
    const BirthdayEntry entry = vcard::entryFromCard(card, CalendarDate{31, 12, 9999});
    const vcard::Card expected = vcard::cardFromEntry(entry, cardUid(card));
    auto names = [](const vcard::Card &c) {
        std::multiset<std::string> result;
        for (const vcard::ContentLine &line : c.lines)
            if (line.name != "PHOTO" && line.name != "REV" && line.name != "PRODID")
                result.insert(line.name);
        return result;
    };
    return names(card) == names(expected);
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
    BirthdayEntry theirs = vcard::entryFromCard(*sc.card, inputs_.today);
    cutToFieldLimits(theirs);
    SyncRecord next = r;
    next.etag = sc.etag;

    if (!e) {
        // Missing from the list (restored, edited by hand): pulled again, never pushed as gone.
        if (!hasFullBirthday(theirs))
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
    if (!hasFullBirthday(theirs)) {
        // The birthday was removed elsewhere.
        if (!localChanged) {
            removed_[*e] = true;
            ++plan_.counts.removedHere;
            return;
        }
        vcard::Card card = *sc.card;
        vcard::updateCardFromEntry(card, mine);
        next.synced = theirs;
        next.key = EntryIdentity::of(mine);
        plan_.state.records.push_back(next);
        SyncRecord done = next;
        done.synced = mine;
        plan_.pushes.push_back({PushKind::Update, r.href, sc.etag, vcard::write(card), done});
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
        plan_.pushes.push_back(cardUpdate(sc, r.href, merged, next));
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
        if (holdsOnlyGladwicksLines(card)) {
            plan_.pushes.push_back({PushKind::Delete, d.href, sc.etag, std::string(), d});
        } else {
            card.removeAll("BDAY");
            card.removeAll(giftProperty);
            plan_.pushes.push_back({PushKind::StripBirthday, d.href, sc.etag, vcard::write(card), d});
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
        BirthdayEntry theirs = vcard::entryFromCard(*sc.card, inputs_.today);
        cutToFieldLimits(theirs);
        if (!hasFullBirthday(theirs))
            continue; // no birthday, or none with a year: left alone
        const auto theirDate = vcard::entryDate(theirs);
        std::optional<std::size_t> pair;
        for (std::size_t i = 0; i < entries_.size() && !pair; ++i) {
            if (!taken_[i] && !removed_[i] && entries_[i].name == theirs.name &&
                vcard::entryDate(entries_[i]) && vcard::entryDate(entries_[i]) == theirDate)
                pair = i;
        }
        SyncRecord next;
        next.href = sc.href;
        next.uid = cardUid(*sc.card);
        next.etag = sc.etag;
        next.synced = theirs;
        if (pair) {
            taken_[*pair] = true;
            BirthdayEntry &mine = entries_[*pair];
            // No common past: a field empty on one side takes the other's text.
            const BirthdayEntry merged = mergeWithServer(BirthdayEntry{}, mine, theirs, plan_.conflicts);
            if (!sameContactFields(merged, mine))
                ++plan_.counts.pulledChanged;
            mine = merged;
            next.key = EntryIdentity::of(merged);
            plan_.state.records.push_back(next);
            if (!sameContactFields(merged, theirs))
                plan_.pushes.push_back(cardUpdate(sc, sc.href, merged, next));
            continue;
        }
        if (room() <= 0) {
            ++plan_.counts.leftOutFull;
            continue;
        }
        pullAsNew(theirs, std::move(next));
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
        plan_.pushes.push_back({PushKind::Create, record.href, std::string(), vcard::write(card), record});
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
