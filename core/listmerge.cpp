#include "listmerge.h"

#include <algorithm>

namespace gw {

EntryOrigins identityOrigins(const BirthdayList &list)
{
    EntryOrigins out(list.entries.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int>(i);
    return out;
}

ListMerge mergeLists(const BirthdayList &base, const BirthdayList &theirs, const BirthdayList &mine,
                     const EntryOrigins &givenOrigins)
{
    const EntryOrigins origins =
        givenOrigins.size() == mine.entries.size() ? givenOrigins : matchEntries(mine, base);
    const std::vector<std::optional<int>> baseInTheirs = matchEntries(base, theirs);

    // A disk entry that base knows is either carried by mine or gone.
    std::vector<bool> knownOnDisk(theirs.entries.size(), false);
    for (const auto &j : baseInTheirs) {
        if (j)
            knownOnDisk[static_cast<std::size_t>(*j)] = true;
    }

    struct Placed {
        const BirthdayEntry *entry;
        std::optional<int> diskIndex; // the disk entry this one stands for
    };
    std::vector<Placed> out;
    out.reserve(mine.entries.size() + theirs.entries.size());
    for (std::size_t m = 0; m < mine.entries.size(); ++m) {
        const BirthdayEntry &entry = mine.entries[m];
        const std::optional<int> origin = origins[m];
        if (!origin || *origin < 0 || *origin >= base.entryCount()) {
            out.push_back({&entry, std::nullopt});
            continue;
        }
        const std::optional<int> onDisk = baseInTheirs[static_cast<std::size_t>(*origin)];
        const bool changedHere = !(entry == base.entries[static_cast<std::size_t>(*origin)]);
        if (changedHere)
            out.push_back({&entry, onDisk});
        else if (onDisk)
            out.push_back({&theirs.entries[static_cast<std::size_t>(*onDisk)], onDisk});
        // untouched here and deleted on disk: it goes
    }

    // Entries only the disk has go after the disk entry they follow there.
    for (std::size_t j = 0; j < theirs.entries.size(); ++j) {
        if (knownOnDisk[j])
            continue;
        std::size_t at = 0;
        for (std::size_t p = out.size(); p-- > 0;) {
            if (out[p].diskIndex && static_cast<std::size_t>(*out[p].diskIndex) < j) {
                at = p + 1;
                break;
            }
        }
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), {&theirs.entries[j], static_cast<int>(j)});
    }

    ListMerge result;
    // Past the limit, the disk's additions give way, the last ones first.
    std::size_t over = out.size() > BirthdayList::capacity ? out.size() - BirthdayList::capacity : 0;
    std::vector<bool> drop(out.size(), false);
    for (std::size_t p = out.size(); over > 0 && p-- > 0;) {
        const bool diskOnly = out[p].diskIndex && !knownOnDisk[static_cast<std::size_t>(*out[p].diskIndex)];
        if (diskOnly) {
            drop[p] = true;
            --over;
        }
    }
    for (std::size_t p = 0; p < out.size(); ++p) {
        if (drop[p])
            result.leftOut.push_back(*out[p].entry);
        else
            result.list.entries.push_back(*out[p].entry);
    }
    result.changedByOthers = !(result.list == mine);
    return result;
}

ListMerge mergeListsByField(const BirthdayList &base, const BirthdayList &theirsGiven,
                            const BirthdayList &mine, const EntryOrigins &givenOrigins)
{
    const EntryOrigins origins =
        givenOrigins.size() == mine.entries.size() ? givenOrigins : matchEntries(mine, base);
    std::vector<bool> added(mine.entries.size(), false);
    for (std::size_t m = 0; m < mine.entries.size(); ++m)
        added[m] = !origins[m] || *origins[m] < 0 || *origins[m] >= base.entryCount();
    BirthdayList theirs;
    const std::vector<std::optional<int>> theirsInBase = matchEntries(theirsGiven, base);
    for (std::size_t j = 0; j < theirsGiven.entries.size(); ++j) {
        const BirthdayEntry &e = theirsGiven.entries[j];
        bool same = false;
        for (std::size_t m = 0; !theirsInBase[j] && !same && m < mine.entries.size(); ++m) {
            if (added[m] && mine.entries[m] == e) {
                added[m] = false;
                same = true;
            }
        }
        if (!same)
            theirs.entries.push_back(e);
    }

    BirthdayList ours = mine;
    std::vector<FieldConflict> conflicts;
    const std::vector<std::optional<int>> baseInTheirs = matchEntries(base, theirs);
    for (std::size_t m = 0; m < mine.entries.size(); ++m) {
        const std::optional<int> o = origins[m];
        if (!o || *o < 0 || *o >= base.entryCount() || !baseInTheirs[static_cast<std::size_t>(*o)])
            continue;
        const BirthdayEntry &was = base.entries[static_cast<std::size_t>(*o)];
        const BirthdayEntry &there =
            theirs.entries[static_cast<std::size_t>(*baseInTheirs[static_cast<std::size_t>(*o)])];
        // Changed on one side only: mergeLists takes that side's entry whole.
        if (ours.entries[m] == was || there == was)
            continue;
        ours.entries[m] = mergeFields(was, ours.entries[m], there, Winner::Mine, &conflicts);
    }
    ListMerge result = mergeLists(base, theirs, ours, origins);
    result.conflicts = std::move(conflicts);
    result.changedByOthers = !(result.list == mine);
    return result;
}

} // namespace gw
