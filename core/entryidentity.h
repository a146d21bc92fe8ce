#pragma once
// "The same entry", wherever two lists, or a list and the sync state, meet:
// the name's bytes and the three date texts as stored, never decoded text.
// Of equal entries, the k-th on one side is the k-th on the other.

#include "birthdaylist.h"

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace gw {

struct EntryIdentity {
    std::string name;
    std::string day;
    std::string month;
    std::string year;

    static EntryIdentity of(const BirthdayEntry &entry);
    bool operator==(const EntryIdentity &) const = default;
    std::strong_ordering operator<=>(const EntryIdentity &) const = default;
};

bool sameIdentity(const BirthdayEntry &a, const BirthdayEntry &b);

// For every entry of `from`, the index of the same entry in `to`, or none.
std::vector<std::optional<int>> matchEntries(const BirthdayList &from, const BirthdayList &to);

// The same for identities kept apart from their entries (the sync state's records).
std::vector<std::optional<int>> matchEntries(const std::vector<EntryIdentity> &from, const BirthdayList &to);

} // namespace gw
