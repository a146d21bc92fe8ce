#pragma once
// "A field changed on one side or both": how two versions of an entry that
// grew from one base become one. Each field takes the side that changed it;
// where both changed it to different texts, the winner's text stays and the
// other is told as a conflict.

#include "birthdaylist.h"

#include <string>
#include <string_view>
#include <vector>

namespace gw {

enum class Winner {
    Mine,   // this program's text stays
    Theirs, // the other side's text stays (the server's, in a sync)
};

// A field both sides changed to different texts.
struct FieldConflict {
    std::string name;    // the entry's name after the merge
    int field = 0;       // a BirthdayEntry::Field
    std::string kept;    // the winner's text
    std::string gaveWay; // the other side's text
};

// Which fields take part in a merge; the others keep mine's text.
using FieldFilter = bool (*)(int field);
bool everyField(int field);

// Mine and theirs merged field by field against base; a conflict is added to
// conflicts when given. With an empty base (two entries paired without a
// common past), a field empty on one side takes the other side's text.
BirthdayEntry mergeFields(const BirthdayEntry &base, const BirthdayEntry &mine, const BirthdayEntry &theirs,
                          Winner winner, std::vector<FieldConflict> *conflicts = nullptr,
                          FieldFilter fields = everyField);

// Appends conflicts to the conflicts file beside the list, one line each:
// when, the name, the field, the text kept and the one that gave way, each
// after its label. False when it cannot be written.
inline constexpr std::string_view conflictsFileName = "conflicts.txt";
bool appendConflicts(const std::string &path, const std::vector<FieldConflict> &conflicts,
                     std::string_view when, std::string_view keptLabel, std::string_view gaveWayLabel);

} // namespace gw
