#pragma once
// The details panel on the right of the main window: the clicked entry's
// name, picture, date, contacts, links and gift ideas.

#include "core/birthdaylist.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace gw {

// The details panel's controls (filled by fillDetailsPanel) and what it
// shows of its entry that the commands use: the links its three buttons
// open and the gift ideas the gift search looks for.
struct DetailsPanel {
    QLabel *name = nullptr;
    QLabel *picture = nullptr;
    QLineEdit *birthDate = nullptr;
    QPlainTextEdit *contactLines = nullptr;     // the three address lines
    QLineEdit *contactField1 = nullptr;         // the phone
    QLineEdit *contactField2 = nullptr;         // the e-mail address
    std::array<QPushButton *, 3> linkButtons{}; // facebook, google+, twitter
    QLineEdit *giftIdeas = nullptr;
    // The fields' face, given them with their first text: empty, they look
    // the same in any face, and loading it would fall into the start-up.
    std::optional<QFont> fieldFont;
    std::array<std::string, 3> keptLinks; // facebook, google+, twitter
    std::string keptGiftIdeas;
    unsigned pictureRequest = 0; // a decode for an entry shown before is dropped
};

// The list column that holds the name.
inline constexpr int nameColumn = 0;

// A row knows its entry by index, with the name's bytes beside it: two names
// that show alike (bytes of a single-byte code page that are no UTF-8) are
// never taken for one another, and the index travels with the row through
// sorting. markRow stores both; entryOfRow gives the index while the entry
// there still has that name, none once the list changed under the row.
void markRow(QTreeWidgetItem *row, const BirthdayList &list, int index);
std::optional<int> entryOfRow(const QTreeWidgetItem *row, const BirthdayList &list);

using SetPicture = std::function<void(const QImage &)>;

// The entry of the selected row (none selected: nothing).
std::optional<int> entryOfSelectedRow(const QTreeWidget *rows, const BirthdayList &list);

// Empties the panel and shows the default picture, then fills it from the
// entry (none: the panel stays empty). The picture: the default one for an
// empty path; the file itself when its folder lists it under exactly its name
// and it decodes in time, filled in when decoded, without waiting for it;
// "not existing" otherwise (a null picture when even that cannot be loaded). setPicture hands the picture to
// the main window, which lays it out.
void fillDetailsPanel(DetailsPanel &panel, const SetPicture &setPicture, const BirthdayEntry *entry,
                      const std::string &programFolder);
// The same for the entry of the selected row.
void fillDetailsPanel(DetailsPanel &panel, const SetPicture &setPicture, const QTreeWidget *rows,
                      const BirthdayList &list, const std::string &programFolder);

} // namespace gw
