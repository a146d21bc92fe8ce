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

#include "gladwick/mainfonts.h"

#include <QImage>
#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;

namespace gw {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class Command {
        NewEntry,               // pop-up menu, first entry button
        EditEntry,              // pop-up menu, second entry button
        DeleteEntry,            // pop-up menu, third entry button
        DeleteAllEntries,       // pop-up menu
        ChooseColour,           // first menu
        About,                  // help menu
        ToggleSound,            // first menu, ticked item
        ToggleUpdateCheck,      // first menu, ticked item
        ChooseSoundFile,        // first menu
        CheckForNewVersion,     // help menu
        Help,                   // help menu
        GiftSearch,             // a left click on the gift-search corner
        ImportContacts,         // first menu
        ExportCalendar,         // first menu
        ExportContacts,         // first menu
        ExportTable,            // first menu
        PrintCalendar,          // first menu
        AddressBookSync,        // first menu
        RestoreBackup,          // first menu
        ToggleBelatedReminders, // first menu, ticked item
        ShowTodaysReminders,    // first menu
        Undo,                   // pop-up menu and Ctrl+Z
    };
    Q_ENUM(Command)

    // Every control, the menus and the pop-up menu, at the stored position
    // and inner size; the lists stay empty (the month lists
    // are made on their first showing), no layout yet.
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
    // The lists filled on another day than today show today's ages, days
    // left and colour; false when none was. Call it only while the list
    // shown is the list the rows were filled from (no editor open).
    bool turnDay();

    int currentTab() const;
    void setCurrentTab(int tab); // without running a refill

    // The lists in entries: a row stands for the entry of the highest index
    // whose name it shows.
    // The entry of the selected row of the visible list; nothing without one.
    std::optional<int> selectedEntryIndex() const;
    // The row the entry commands act on: the selected row of the visible
    // list, else its last row, which is selected then. Nothing when it is empty.
    std::optional<int> commandRow();
    std::optional<int> entryOfRow(int row) const; // in the visible list
    // After the visible list was refilled without the entry of `row`: the row
    // now in its place (the one before when it was the last) is selected and
    // shown, none when the list is empty; the list takes the keyboard focus.
    void selectRowAfterDelete(int row);
    // The All list brought to the front and refilled, the entry's row selected,
    // scrolled to and shown.
    void selectInAllList(int index);
    void focusAllList();
    // The entry's row selected, scrolled to and shown, in the visible list or,
    // when that does not list it, in the All list brought to the front and
    // refilled; the list takes the keyboard focus.
    void selectEntry(int index);

    // The details panel: the entry's texts, links and picture, or an empty
    // panel with the default picture for nothing. The panel shows a copy:
    // what it shows stays until the next showEntry.
    void showEntry(std::optional<int> index);
    // The selected entry of list `tab`, as a click on it shows it.
    void showSelectedEntry(int tab);
    const std::string &shownGiftIdeas() const;
    const std::string &shownLink(int k) const; // k = 1, 2, 3: facebook, google+, twitter

    // The source of the details picture, scaled once to the picture's square. A null image leaves the picture
    // empty.
    void setDetailsPicture(const QImage &image);

    void setThemeColour(QColor colour); // the accent bars along the top and the sides
    QAction *soundAction() const;       // the ticked item: play the reminder sound
    QAction *updateCheckAction() const; // the ticked item: look for new versions at every start
    // The menu item of a command (nothing for the buttons' and the corner's own).
    QAction *commandAction(Command command) const;
    QMenu *languageMenu() const;
    QMenu *popupMenu() const;    // the lists' pop-up menu
    QLabel *giftHint() const;    // the gift-search corner's text
    QWidget *clientArea() const; // the area below the menu bar

    // While the entry editor or the About window is open the window takes no
    // input and keeps its size; afterwards its size limits are as before.
    void holdForSecondaryWindow(bool held);

    // The close box only asks (closeRequested); the close path ends the
    // window with this once the list and the settings are written.
    void closeForGood();

Q_SIGNALS:
    // Choosing a ticked item leaves its tick as it was: the command sets it.
    void commandRequested(gw::MainWindow::Command command);
    void leadTimeChosen(int index);           // the lead-time submenu: index 0 to 8
    void languageChosen(const QString &name); // the language submenu
    void profileLinkActivated(int k);         // the details panel's link buttons: k = 1, 2, 3
    // A left or right click on a row (or the empty area) of a list. On a right
    // click the window opens the pop-up menu after this signal has been handled.
    void listClicked(int tab);
    void closeRequested(); // the close box; the controller runs the close path

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The builders, in the order the controls lie on top of each other.
    void buildFramesAndButtons();
    void buildHeader();
    void buildGiftCorner();
    void buildDetailsPanel();
    void buildLists();
    void buildMenus();
    // A month list is made when its tab is first shown or filled.
    void ensureList(int tab);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace gw
