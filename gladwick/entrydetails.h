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

// The list column that holds the name, by which a row finds its entry.
inline constexpr int nameColumn = 0;

// The entry a list row stands for: the highest index whose name shows as the
// row's first column. Rows hold the names as shown, so the comparison is made
// on the shown text; a name that is not valid UTF-8 still finds its entry.
std::optional<int> findEntryForRow(const BirthdayList &list, const QString &firstColumn);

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
