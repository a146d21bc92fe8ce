#pragma once
// The entry editor: a fixed-size modal window in which the user
// adds a new entry or changes an existing one.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"
#include "core/settings.h"
#include "gladwick/mainfonts.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gw {

class DateSpinner;
class DesktopServices;

// What the editor works on, fixed when it opens.
struct EditorTarget {
    bool adding = true;
    int index = -1; // changing: the entry being changed
    int tab = 0;    // adding: the main window's tab, which decides the preset date
};

class EntryEditor : public QDialog {
    Q_OBJECT
public:
    // After a successful save, with the row of the All list that shows the
    // stored entry (the last row when adding, the entry's index when changing).
    using SavedHandler = std::function<void(int row)>;

    EntryEditor(BirthdayList &list, const EditorTarget &target, const LanguageTable &language,
                const Settings &settings, const MainFonts &fonts, DesktopServices &desktop, Clock clock,
                QWidget *parent = nullptr);

    void setSavedHandler(SavedHandler handler) { savedHandler_ = std::move(handler); }

    // The save button: checks the inputs, stores the entry, runs the saved
    // handler and closes; false (and the editor stays open) when refused.
    // A changed entry is found again by what it was when the editor opened,
    // wherever the list moved it meanwhile; when it is gone, or other
    // entries now look the same, the input is kept as a new entry instead,
    // so no one else is ever written over.
    bool save();
    // The session ends: what the user typed is saved as the save button
    // would, without a message; an editor left as it opened saves nothing
    // (a save re-arms the reminder). True when something was stored.
    bool saveAtSessionEnd();
    // After a save: where the entry is, and the entry it took the place of
    // (none when it was added).
    int storedIndex() const { return storedIndex_; }
    const std::optional<BirthdayEntry> &replaced() const { return replaced_; }
    // The picture button: the open-file dialog, then the chosen path checked.
    void choosePicture();
    // Cleans the three date inputs except the trigger (nullptr: all three);
    // the year only while it is known.
    void normaliseDateFields(const QWidget *trigger);
    // The "Year unknown" box: ticked, the year input is disabled and the entry
    // is saved without a year.
    void setYearUnknown(bool unknown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls(const MainFonts &fonts);
    void fill();
    QLineEdit *addInput(const QString &name, int x, int y, int w, int h);
    void watchInput(QLineEdit *input);
    void refuse(Text message);
    QStringList inputTexts() const; // every input's text and check box, to see what the user changed
    std::string storedText(const QLineEdit *input, const std::string &original) const;
    std::optional<int> openedEntry() const;
    QString text(Text t) const;

    BirthdayList &list_;
    const EditorTarget target_;
    const LanguageTable &language_;
    const Settings &settings_;
    DesktopServices &desktop_;
    Clock clock_;
    bool quiet_ = false;     // refusals are not told (the session is ending)
    QStringList filled_;     // inputTexts() as the editor opened
    BirthdayEntry original_; // changing: the entry as stored when the editor opened
    int storedIndex_ = -1;
    std::optional<BirthdayEntry> replaced_;
    SavedHandler savedHandler_;
    bool normalising_ = false;

    QLineEdit *name_ = nullptr;
    DateSpinner *day_ = nullptr;
    DateSpinner *month_ = nullptr;
    DateSpinner *year_ = nullptr;
    QCheckBox *yearUnknown_ = nullptr;
    QCheckBox *remindOn_ = nullptr;
    QLineEdit *giftIdeas_ = nullptr;
    QLineEdit *contactLine1_ = nullptr;
    QLineEdit *contactLine2_ = nullptr;
    QLineEdit *contactLine3_ = nullptr;
    QLineEdit *contactField1_ = nullptr;
    QLineEdit *contactField2_ = nullptr;
    QLineEdit *facebookLink_ = nullptr;
    QLineEdit *googlePlusLink_ = nullptr;
    QLineEdit *twitterLink_ = nullptr;
    QLineEdit *picturePath_ = nullptr;
    QPushButton *choosePicture_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
};

} // namespace gw
