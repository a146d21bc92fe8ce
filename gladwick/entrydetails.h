#pragma once
// The details panel on the right of the main window: the clicked entry's
// name, picture, date, contacts, links and gift ideas.

#include "core/birthdaylist.h"
#include "gladwick/mainwindow.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QTreeWidget;

namespace gw {

// The list column that holds the name, by which a row finds its entry.
inline constexpr int nameColumn = 0;

// The entry a list row stands for: the highest index whose name shows as the
// row's first column. Rows hold the names as shown, so the comparison is made
// on the shown text; a name that is not valid UTF-8 still finds its entry.
std::optional<int> findEntryForRow(const BirthdayList &list, const QString &firstColumn);

// The picture the panel shows for a picturePath: the default picture for an
// empty path; the file itself when its folder lists it under exactly its
// name and it decodes; "not existing" otherwise. Null when even the
// fallback cannot be loaded. programFolder ends in "/".
QImage entryPicture(const std::string &picturePath, const std::string &programFolder);

using SetPicture = std::function<void(const QImage &)>;

// Empties the panel and shows the default picture, then fills it from the
// entry of the selected row (none selected: the panel stays empty).
// setPicture hands the picture to the main window, which lays it out.
void fillDetailsPanel(DetailsPanel &panel, const SetPicture &setPicture, const QTreeWidget *rows,
                      const BirthdayList &list, const std::string &programFolder);

// The same for the main window's own panel.
void showEntryDetails(MainWindow &window, const QTreeWidget *rows, const BirthdayList &list,
                      const std::string &programFolder);

} // namespace gw
