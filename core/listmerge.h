#pragma once
// Three-way merge of the list file: what this program last read or wrote
// (base), the file as it is on disk now (theirs) and this program's list
// (mine). Entries are matched by their identity (entryidentity.h).

#include "birthdaylist.h"
#include "entryidentity.h"
#include "fieldmerge.h"

#include <optional>
#include <string>
#include <vector>

namespace gw {

// Where each entry of mine came from: its index in base, or none when it was
// added after base was read.
using EntryOrigins = std::vector<std::optional<int>>;

// Every entry of the list is its own origin: the state right after a read or write.
EntryOrigins identityOrigins(const BirthdayList &list);

struct ListMerge {
    BirthdayList list;                    // what to write; at most 500 entries
    std::vector<BirthdayEntry> leftOut;   // entries added on disk that did not fit
    bool changedByOthers = false;         // list differs from mine
    std::vector<FieldConflict> conflicts; // mergeListsByField only; mine was kept
};

// An entry mine did not change takes its disk version, or goes when it is
// gone on disk; one mine added, changed or deleted stays as mine has it; one
// added on disk is kept, after the disk entry it follows there. Origins of
// the wrong size are read as matching by name and birth date.
ListMerge mergeLists(const BirthdayList &base, const BirthdayList &theirs, const BirthdayList &mine,
                     const EntryOrigins &origins);

// The same for two programs that each worked from base at once (a sync and
// the program it ran beside): an entry changed on both sides takes each field
// from the side that changed it, mine where both did (told in conflicts), and
// an entry mine added that the disk has gained too, alike in every field, is
// one entry, not two.
ListMerge mergeListsByField(const BirthdayList &base, const BirthdayList &theirs, const BirthdayList &mine,
                            const EntryOrigins &origins);

} // namespace gw
