#pragma once
// Header-click sorting of the main window's lists: columns 0 and 6 compare
// as text with only A to Z folded, columns 1 to 5 as 32-bit numbers; an
// empty Year or Age (a birthday without a year) follows every number, so it
// comes last ascending and first descending. Sorting moves rows on screen
// only; a refill brings back the table order.

#include <string_view>

class QTreeWidget;

namespace gw {

enum class SortKind { Text, Number, YearOrAge };
SortKind columnSortKind(int column);

// Byte order after turning A-Z into a-z; other bytes compare by their value.
// Negative, zero or positive like strcmp.
int compareFoldedText(std::string_view a, std::string_view b);

// What a list remembers between header clicks.
struct ListSortState {
    int column = -1;       // last sorted column, none yet
    bool ascending = true; // direction of that sort

    // The direction of a click on the column (a new column sorts ascending,
    // the same one alternates), remembered for the next click.
    bool nextDirection(int clickedColumn);
};

// Stable: rows that compare equal keep their order, in both directions.
// The current row stays current.
void sortListRows(QTreeWidget *list, int column, bool ascending);

} // namespace gw
