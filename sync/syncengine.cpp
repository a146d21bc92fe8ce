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

SyncPlan planSync(const BirthdayList &list, const SyncState &state, const std::vector<ServerCard> &server,
                  const PlanInputs &inputs)
{
    SyncPlan plan;
    plan.state.book = state.book;
    plan.state.syncToken = state.syncToken;
    plan.bookSize = static_cast<int>(state.records.size() + state.deletions.size());
    if (plan.bookSize == 0)
        plan.bookSize = static_cast<int>(server.size());

    std::unordered_map<std::string, const ServerCard *> byHref;
    for (const ServerCard &card : server)
        byHref.emplace(card.href, &card);
    std::set<std::string> known; // hrefs a record or deletion speaks for
    for (const SyncRecord &r : state.records)
        known.insert(r.href);
    for (const SyncRecord &d : state.deletions)
        known.insert(d.href);

    const auto match = matchRecords(list, state.records);
    const std::size_t n = list.entries.size();
    std::vector<bool> taken(n, false);
    std::vector<bool> removed(n, false);
    std::vector<BirthdayEntry> entries = list.entries;
    std::vector<BirthdayEntry> appended;
    auto room = [&] {
        const auto kept = std::count(removed.begin(), removed.end(), false);
        return BirthdayList::capacity - static_cast<int>(kept) - static_cast<int>(appended.size());
    };

    for (std::size_t i = 0; i < state.records.size(); ++i) {
        const SyncRecord &r = state.records[i];
        const auto e = match[i];
        if (e)
            taken[static_cast<std::size_t>(*e)] = true;
        const auto found = byHref.find(r.href);
        const bool localChanged = e && !sameContactFields(entries[static_cast<std::size_t>(*e)], r.synced);

        if (found == byHref.end()) {
            // The card left the book. An entry changed here meanwhile goes up as a new card.
            if (e && !localChanged) {
                removed[static_cast<std::size_t>(*e)] = true;
                ++plan.counts.removedHere;
            } else if (e) {
                taken[static_cast<std::size_t>(*e)] = false;
            }
            continue;
        }
        const ServerCard &sc = *found->second;
        if (sc.unreadable)
            ++plan.counts.unreadable;
        if (!sc.card) {
            // Nothing to merge with (unreadable, or not fetched because nothing changed).
            plan.state.records.push_back(r);
            continue;
        }
        const BirthdayEntry theirs = vcard::entryFromCard(*sc.card, inputs.today);
        SyncRecord next = r;
        next.etag = sc.etag;

        if (!e) {
            // Missing from the list (restored, edited by hand): pulled again, never pushed as gone.
            if (!hasFullBirthday(theirs))
                continue;
            if (room() <= 0) {
                ++plan.counts.leftOutFull;
                plan.state.records.push_back(r);
                continue;
            }
            appended.push_back(theirs);
            ++plan.counts.pulledNew;
            next.key = EntryIdentity::of(theirs);
            next.synced = theirs;
            plan.state.records.push_back(next);
            continue;
        }

        BirthdayEntry &mine = entries[static_cast<std::size_t>(*e)];
        if (!hasFullBirthday(theirs)) {
            // The birthday was removed elsewhere.
            if (!localChanged) {
                removed[static_cast<std::size_t>(*e)] = true;
                ++plan.counts.removedHere;
                continue;
            }
            vcard::Card card = *sc.card;
            vcard::updateCardFromEntry(card, mine);
            next.synced = theirs;
            next.key = EntryIdentity::of(mine);
            plan.state.records.push_back(next);
            SyncRecord done = next;
            done.synced = mine;
            plan.pushes.push_back({PushKind::Update, r.href, sc.etag, vcard::write(card), done});
            continue;
        }

        BirthdayEntry merged = mine;
        for (int f = 0; f < BirthdayEntry::fieldCount; ++f) {
            if (!isContactField(f))
                continue;
            const std::string &m = mine.field(f);
            const std::string &t = theirs.field(f);
            const std::string &b = r.synced.field(f);
            if (m == b) {
                merged.field(f) = t;
            } else if (t != b && m != t) {
                plan.conflicts.push_back({std::string(), f, m, t});
                merged.field(f) = t;
            }
        }
        for (auto it = plan.conflicts.rbegin(); it != plan.conflicts.rend() && it->name.empty(); ++it)
            it->name = merged.name;
        if (!sameContactFields(merged, mine)) {
            mine = merged;
            ++plan.counts.pulledChanged;
        }
        next.synced = theirs;
        next.key = EntryIdentity::of(merged);
        plan.state.records.push_back(next);
        if (!sameContactFields(merged, theirs)) {
            plan.pushes.push_back(cardUpdate(sc, r.href, merged, next));
        }
    }

    // Birthdays deleted in Gladwick leave their cards; the people stay.
    for (const SyncRecord &d : state.deletions) {
        const auto found = byHref.find(d.href);
        if (found == byHref.end())
            continue;
        const ServerCard &sc = *found->second;
        if (!sc.card) {
            plan.state.deletions.push_back(d); // tried again next time
            continue;
        }
        vcard::Card card = *sc.card;
        if (!card.find("BDAY"))
            continue;
        if (holdsOnlyGladwicksLines(card)) {
            plan.pushes.push_back({PushKind::Delete, d.href, sc.etag, std::string(), d});
        } else {
            card.removeAll("BDAY");
            card.removeAll(giftProperty);
            plan.pushes.push_back({PushKind::StripBirthday, d.href, sc.etag, vcard::write(card), d});
        }
        plan.state.deletions.push_back(d);
    }

    // Cards new to this profile: paired with an entry of the same name and date, else pulled.
    for (const ServerCard &sc : server) {
        if (known.count(sc.href))
            continue;
        if (!sc.card) {
            if (sc.unreadable)
                ++plan.counts.unreadable;
            continue;
        }
        const BirthdayEntry theirs = vcard::entryFromCard(*sc.card, inputs.today);
        if (!hasFullBirthday(theirs))
            continue; // no birthday, or none with a year: left alone
        const auto theirDate = vcard::entryDate(theirs);
        std::optional<std::size_t> pair;
        for (std::size_t i = 0; i < n && !pair; ++i) {
            if (!taken[i] && !removed[i] && entries[i].name == theirs.name && vcard::entryDate(entries[i]) &&
                vcard::entryDate(entries[i]) == theirDate)
                pair = i;
        }
        SyncRecord next;
        next.href = sc.href;
        next.uid = cardUid(*sc.card);
        next.etag = sc.etag;
        next.synced = theirs;
        if (pair) {
            taken[*pair] = true;
            BirthdayEntry &mine = entries[*pair];
            BirthdayEntry merged = mine;
            for (int f = 0; f < BirthdayEntry::fieldCount; ++f) {
                if (!isContactField(f))
                    continue;
                const std::string &m = mine.field(f);
                const std::string &t = theirs.field(f);
                if (m == t || t.empty())
                    continue;
                if (!m.empty())
                    plan.conflicts.push_back({theirs.name, f, m, t});
                merged.field(f) = t;
            }
            if (!sameContactFields(merged, mine))
                ++plan.counts.pulledChanged;
            mine = merged;
            next.key = EntryIdentity::of(merged);
            plan.state.records.push_back(next);
            if (!sameContactFields(merged, theirs)) {
                plan.pushes.push_back(cardUpdate(sc, sc.href, merged, next));
            }
            continue;
        }
        if (room() <= 0) {
            ++plan.counts.leftOutFull;
            continue;
        }
        appended.push_back(theirs);
        ++plan.counts.pulledNew;
        next.key = EntryIdentity::of(theirs);
        plan.state.records.push_back(next);
    }

    // Entries no record speaks for are new here: each becomes a card.
    for (std::size_t i = 0; i < n; ++i) {
        if (taken[i] || removed[i])
            continue;
        const BirthdayEntry &entry = entries[i];
        if (!vcard::entryDate(entry)) {
            ++plan.counts.undatedEntries;
            continue;
        }
        const std::string uid = inputs.newUid();
        const std::optional<std::string> photo = inputs.photoOf ? inputs.photoOf(entry) : std::nullopt;
        vcard::Card card = vcard::cardFromEntry(entry, uid, photo ? &*photo : nullptr);
        card.add("PRODID", vcard::escapeText(productId));
        SyncRecord record;
        record.href = inputs.bookPath + uid + ".vcf";
        record.uid = uid;
        record.createdHere = true;
        record.key = EntryIdentity::of(entry);
        record.synced = entry;
        plan.pushes.push_back({PushKind::Create, record.href, std::string(), vcard::write(card), record});
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (!removed[i]) {
            plan.list.entries.push_back(entries[i]);
            plan.origins.emplace_back(static_cast<int>(i));
        }
    }
    for (const BirthdayEntry &entry : appended) {
        plan.list.entries.push_back(entry);
        plan.origins.emplace_back(std::nullopt);
    }
    return plan;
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
