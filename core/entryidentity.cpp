#include "entryidentity.h"

#include <map>
#include <string_view>
#include <tuple>

namespace gw {

namespace {

// The identity's bytes without copying them: what the matcher sorts by.
using IdentityView = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>;

IdentityView viewOf(const BirthdayEntry &e)
{
    return {e.name, e.birthDay, e.birthMonth, e.birthYear};
}

IdentityView viewOf(const EntryIdentity &id)
{
    return {id.name, id.day, id.month, id.year};
}

template <class From>
std::vector<std::optional<int>> matchInOrder(const std::vector<From> &from, const BirthdayList &to)
{
    // Each identity's indices in `to`, in order; the k-th of an identity in `from` takes the k-th.
    std::map<IdentityView, std::vector<int>> indices;
    for (int j = 0; j < to.entryCount(); ++j)
        indices[viewOf(to.entries[static_cast<std::size_t>(j)])].push_back(j);

    std::map<IdentityView, std::size_t> used;
    std::vector<std::optional<int>> out;
    out.reserve(from.size());
    for (const From &item : from) {
        const IdentityView key = viewOf(item);
        const std::size_t k = used[key]++;
        const auto at = indices.find(key);
        if (at != indices.end() && k < at->second.size())
            out.emplace_back(at->second[k]);
        else
            out.emplace_back(std::nullopt);
    }
    return out;
}

} // namespace

EntryIdentity EntryIdentity::of(const BirthdayEntry &entry)
{
    return {entry.name, entry.birthDay, entry.birthMonth, entry.birthYear};
}

bool sameIdentity(const BirthdayEntry &a, const BirthdayEntry &b)
{
    return viewOf(a) == viewOf(b);
}

std::vector<std::optional<int>> matchEntries(const BirthdayList &from, const BirthdayList &to)
{
    return matchInOrder(from.entries, to);
}

std::vector<std::optional<int>> matchEntries(const std::vector<EntryIdentity> &from, const BirthdayList &to)
{
    return matchInOrder(from, to);
}

} // namespace gw
