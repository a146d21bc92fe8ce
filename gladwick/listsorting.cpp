#include "gladwick/listsorting.h"

#include "core/calendar.h"
#include "core/textrules.h"

#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw {

SortKind columnSortKind(int column)
{
    if (column == 0 || column == 6)
        return SortKind::Text;
    return column == 3 || column == 4 ? SortKind::YearOrAge : SortKind::Number;
}

int compareFoldedText(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        const unsigned u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + unsigned{'a' - 'A'} : u;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned fa = fold(a[i]);
        const unsigned fb = fold(b[i]);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool ListSortState::nextDirection(int clickedColumn)
{
    ascending = clickedColumn == column ? !ascending : true;
    column = clickedColumn;
    return ascending;
}

namespace {

struct SortRow {
    QTreeWidgetItem *item;
    std::string text;
    std::optional<std::int32_t> number;
};

} // namespace

void sortListRows(QTreeWidget *list, int column, bool ascending)
{
    const SortKind kind = columnSortKind(column);
    QTreeWidgetItem *current = list->currentItem();
    const bool currentSelected = current && current->isSelected();

    const QList<QTreeWidgetItem *> items = list->invisibleRootItem()->takeChildren();
    std::vector<SortRow> rows;
    rows.reserve(static_cast<std::size_t>(items.size()));
    for (QTreeWidgetItem *item : items) {
        std::string text = item->text(column).toUtf8().toStdString();
        std::optional<std::int32_t> number;
        if (kind == SortKind::Number)
            number = readInt32(text);
        else if (kind == SortKind::YearOrAge)
            number = knownYear(text); // the cell is empty without a year
        rows.push_back({item, std::move(text), number});
    }

    const auto less = [kind](const SortRow &a, const SortRow &b) {
        if (kind == SortKind::Text)
            return compareFoldedText(a.text, b.text) < 0;
        return unknownLastLess(a.number, b.number);
    };
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&less](const SortRow &a, const SortRow &b) { return less(b, a); });

    QList<QTreeWidgetItem *> sorted;
    sorted.reserve(items.size());
    for (const SortRow &row : rows)
        sorted.append(row.item);
    list->addTopLevelItems(sorted);

    if (current) {
        list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        current->setSelected(currentSelected);
    }
}

} // namespace gw
