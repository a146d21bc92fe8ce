#include "fieldmerge.h"

#include "files.h"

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

bool appendConflicts(const std::string &path, const std::vector<FieldConflict> &conflicts,
                     std::string_view when, std::string_view keptLabel, std::string_view gaveWayLabel)
{
    if (conflicts.empty())
        return true;
    static const char *const fieldNames[BirthdayEntry::fieldCount] = {
        "name",     "day of birth", "month of birth", "year of birth",  "reminder",       "reminder armed",
        "picture",  "phone",        "e-mail",         "address line 1", "address line 2", "address line 3",
        "Facebook", "Google+",      "Twitter",        "gift ideas"};
    std::string lines;
    for (const FieldConflict &c : conflicts) {
        lines += std::string(when) + '\t' + c.name + '\t' + fieldNames[c.field] + '\t' +
                 std::string(keptLabel) + ": " + c.kept + '\t' + std::string(gaveWayLabel) + ": " +
                 c.gaveWay + '\n';
    }
    // A regular file only, and what a failed write appended is taken back.
    return appendToFile(path, lines);
}

} // namespace gw
