#include "fieldmerge.h"

namespace gw {

bool everyField(int field)
{
    return field >= 0 && field < BirthdayEntry::fieldCount;
}

BirthdayEntry mergeFields(const BirthdayEntry &base, const BirthdayEntry &mine, const BirthdayEntry &theirs,
                          Winner winner, std::vector<FieldConflict> *conflicts, FieldFilter fields)
{
    BirthdayEntry merged = mine;
    const std::size_t told = conflicts ? conflicts->size() : 0;
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f) {
        if (!fields(f))
            continue;
        const std::string &m = mine.field(f);
        const std::string &t = theirs.field(f);
        const std::string &b = base.field(f);
        if (m == b) {
            merged.field(f) = t;
        } else if (t != b && t != m) {
            const bool mineWins = winner == Winner::Mine;
            merged.field(f) = mineWins ? m : t;
            if (conflicts)
                conflicts->push_back({std::string(), f, mineWins ? m : t, mineWins ? t : m});
        }
    }
    if (conflicts) {
        for (std::size_t i = told; i < conflicts->size(); ++i)
            (*conflicts)[i].name = merged.name;
    }
    return merged;
}

} // namespace gw
