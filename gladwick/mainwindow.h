#pragma once
// Gladwick's main window: header band, tab panel of thirteen lists, details
// panel, buttons, gift-search corner and menus, placed for the current size.
// What the commands do lives in the controller (gladwick/app.h); this class
// reports the user's actions through signals and offers the operations the
// commands need.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"
#include "core/settings.h"

#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace gw {

// Fonts 0 to 3 of Gladwick.
struct MainFonts {
    QFont title;   // 0: "Arial" 15 bold underlined
    QFont small;   // 1: "Arial" 8 bold
    QFont caption; // 2: "Arial" 12 bold
    QFont name;    // 3: "Arial" 11 bold underlined
};

// The details panel's controls (filled by showEntryDetails) and the links
// its three buttons open.
struct DetailsPanel {
    QLabel *name = nullptr;                     // 29
    QLabel *picture = nullptr;                  // 19
    QLineEdit *birthDate = nullptr;             // 31
    QPlainTextEdit *contactLines = nullptr;     // 33
    QLineEdit *contactField1 = nullptr;         // 35
    QLineEdit *contactField2 = nullptr;         // 37
    std::array<QPushButton *, 3> linkButtons{}; // 39, 40, 41
    QLineEdit *giftIdeas = nullptr;             // 43
    std::array<std::string, 3> keptLinks;       // facebook, google+, twitter
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class Command {
        NewEntry,           // menu item 0, button 1
        EditEntry,          // menu item 1, button 2
        DeleteEntry,        // menu item 2, button 3
        DeleteAllEntries,   // menu item 3
        ChooseColour,       // menu item 4
        About,              // menu item 14
        ToggleSound,        // menu item 16
        ToggleUpdateCheck,  // menu item 17
        ChooseSoundFile,    // menu item 18
        CheckForNewVersion, // menu item 19
        Help,               // menu item 22
        GiftSearch,         // left click on control 28
        // Added since; each item stays hidden until its feature shows it.
        ImportContacts,         // first menu, after the design's items
        ExportCalendar,         // first menu
        AddressBookSync,        // first menu
        RestoreBackup,          // first menu
        ToggleBelatedReminders, // first menu, ticked item
        Undo,                   // pop-up menu, last item
    };
    Q_ENUM(Command)

    // buildMainWindow: every control, the menus and the pop-up menu, at the
    // stored position and inner size; the lists stay empty, no layout yet.
    // programFolder ends in "/"; the language submenu lists
    // programFolder + "data/language/*.txt".
    MainWindow(const LanguageTable &language, Settings &settings, const BirthdayList &list,
               const MainFonts &fonts, Clock clock, const std::string &programFolder,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // The measures of the layout: W is the client width, H the client height
    // plus the menu bar's height.
    int innerWidth() const;
    int innerHeight() const;
    // Sets the inner size (H counting the menu bar) and the outer position.
    void placeWindow(int x, int y, int innerWidth, int innerHeight);
    // Live outer position and inner size, for the settings.
    MainWindowGeometry geometryForSettings() const;

    void layoutMainWindow();
    void updateLeadTimeChecks();

    void fillAllList();
    void fillMonthList(int month);
    void refillVisibleList();

    int currentTab() const;
    void setCurrentTab(int tab); // without running a refill
    QTreeWidget *list(int tab) const;
    QTreeWidget *visibleList() const { return list(currentTab()); }

    // Image 3: the source of the details picture; the layout scales it into
    // control 19. A null image leaves the picture empty.
    void setDetailsPicture(const QImage &image);
    DetailsPanel &details() { return details_; }

    void setThemeColour(QColor colour); // bars 52, 53, 54
    QAction *soundAction() const;       // item 16
    QAction *updateCheckAction() const; // item 17
    // The menu item of a command (nothing for the buttons' and the corner's own).
    QAction *commandAction(Command command) const;
    QMenu *languageMenu() const;
    QMenu *popupMenu() const;    // pop-up menu 1
    QLabel *giftHint() const;    // control 27
    QWidget *clientArea() const; // the area below the menu bar

    // The close box only asks (closeRequested); the close path ends the
    // window with this once the list and the settings are written.
    void closeForGood();

Q_SIGNALS:
    // Choosing a ticked item leaves its tick as it was: the command sets it.
    void commandRequested(gw::MainWindow::Command command);
    void leadTimeChosen(int index);           // items 5 to 13: index 0 to 8
    void languageChosen(const QString &name); // items 30 and on
    void profileLinkActivated(int k);         // controls 39, 40, 41: k = 1, 2, 3
    // A left or right click on a row (or the empty area) of a list. On a right
    // click the window opens pop-up menu 1 after this signal has been handled.
    void listClicked(int tab);
    void closeRequested(); // the close box; the controller runs the close path

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    DetailsPanel details_;
};

} // namespace gw
