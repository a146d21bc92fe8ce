#pragma once
// The reminder window of one due birthday and its contact window.
//
// A dismissed window stays on screen but no longer reacts, until the next
// reminder window takes its place; so the windows are never closed, and the
// wait for the user runs in a local event loop. Its contact window closes
// when it is dismissed.

#include "core/birthdaylist.h"
#include "core/language.h"
#include "desktop/clickarea.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QEventLoop;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gw {

class DesktopServices;

// Fonts 0 to 3 of Reminder.
struct ReminderFonts {
    QFont header;  // 0: "Arial" 15 bold underlined
    QFont name;    // 1: "Arial" 11 bold
    QFont caption; // 2: "Arial" 8 bold
    QFont banner;  // 3: "Courier New" 42 bold
};

// The built-in images the windows show.
struct ReminderPictures {
    QPixmap cake;
    QPixmap pointer;
    QPixmap giftBox;
    QPixmap facebook;
    QPixmap googlePlus;
    QPixmap twitter;
};

// What every window of a run shares.
struct ReminderLook {
    const LanguageTable *language = nullptr;
    ReminderFonts fonts;
    ReminderPictures pictures;
    QColor accent;
};

// Where the hover colours the gift link: client x 6 to 314, y 196 to 234.
bool insideReminderGiftArea(QPoint clientPosition);

// The days line and the age line of one reminder; no age line (empty) for a
// birthday without a year.
QString daysLineText(const LanguageTable &language, int daysLeft);
QString ageLineText(const LanguageTable &language, int daysLeft, std::optional<int> age);
// A birthday that passed unseen: "The birthday was N days ago" and the age reached then.
QString belatedDaysLineText(const LanguageTable &language, int daysAgo);
QString belatedAgeLineText(const LanguageTable &language, std::optional<int> age);

class ContactWindow : public QWidget {
    Q_OBJECT
public:
    ContactWindow(const ReminderLook &look, const BirthdayEntry &entry);

    QLabel *header() const { return header_; }
    QPlainTextEdit *contactLines() const { return contactLines_; }
    QLineEdit *contactField1() const { return contactField1_; }
    QLineEdit *contactField2() const { return contactField2_; }
    // Facebook, Google+, Twitter.
    QPushButton *linkButton(int k) const { return linkButtons_.at(static_cast<std::size_t>(k)); }

Q_SIGNALS:
    void closeRequested();
    void linkActivated(int k); // 0 Facebook, 1 Google+, 2 Twitter

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *header_ = nullptr;
    QPlainTextEdit *contactLines_ = nullptr;
    QLineEdit *contactField1_ = nullptr;
    QLineEdit *contactField2_ = nullptr;
    std::array<QPushButton *, 3> linkButtons_{};
};

class ReminderWindow : public QWidget {
    Q_OBJECT
public:
    // contactSlot holds the run's contact window: this window opens its own
    // there, replacing any that an earlier window left on screen.
    ReminderWindow(const ReminderLook &look, const BirthdayEntry &entry, int daysLeft, std::optional<int> age,
                   const QImage &picture, DesktopServices &desktop,
                   std::unique_ptr<ContactWindow> &contactSlot);
    ~ReminderWindow() override;

    // Words the window for a birthday that was daysAgo days ago, when the person turned age.
    void showAsBelated(int daysAgo, std::optional<int> age);

    // Stored position: outer top-left at (x, y); both "99999" centre it.
    void placeAt(std::string_view storedX, std::string_view storedY);

    // Runs until the user dismisses the window (OK or the close box);
    // returns at once when that has already happened.
    void waitForDismissal();
    bool isDismissed() const { return dismissed_; }
    // Ends the wait without a dismissal: the run is being ended from outside.
    void abandonWait();
    // The box was ticked when the window was dismissed.
    bool dismissedForThisBirthday() const { return dismissed_ && ticked_; }

    QLabel *giftLink() const { return giftLink_; }
    QLabel *nameLine() const { return nameLine_; }
    QLabel *daysLine() const { return daysLine_; }
    QLabel *ageLine() const { return ageLine_; }
    QLabel *birthDateLine() const { return birthDateLine_; }
    QLabel *giftIdeas() const { return giftIdeas_; }
    QLabel *pictureBox() const { return pictureBox_; }
    // The entry's picture, once decoded (the window shows before it is).
    void setPicture(const QImage &picture);
    ClickArea *giftClickArea() const { return giftClickArea_; }
    QCheckBox *dismissBox() const { return dismissBox_; }
    QPushButton *okButton() const { return okButton_; }
    QPushButton *contactButton() const { return contactButton_; }
    // The contact window this window opened and that is still open.
    ContactWindow *contactWindow() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void dismiss();
    void contactToggled(bool open);
    void giftSearch();

    const ReminderLook &look_;
    BirthdayEntry entry_;
    DesktopServices &desktop_;
    std::unique_ptr<ContactWindow> &contactSlot_;
    ContactWindow *ownContact_ = nullptr;
    QEventLoop *loop_ = nullptr;
    bool dismissed_ = false;
    bool ticked_ = false;

    QLabel *nameLine_ = nullptr;
    QLabel *ageLine_ = nullptr;
    QLabel *birthDateLine_ = nullptr;
    QLabel *daysLine_ = nullptr;
    QLabel *pictureBox_ = nullptr;
    QPushButton *contactButton_ = nullptr;
    QCheckBox *dismissBox_ = nullptr;
    QPushButton *okButton_ = nullptr;
    QLabel *giftLink_ = nullptr;
    QLabel *giftIdeas_ = nullptr;
    ClickArea *giftClickArea_ = nullptr;
};

} // namespace gw
