#pragma once
// Gladwick's spine: the start-up sequence, the commands behind the main
// window's menus and buttons, and the close path.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"
#include "core/listmerge.h"
#include "core/profile.h"
#include "core/settings.h"
#include "desktop/pacing.h"
#include "gladwick/mainwindow.h"
#include "gladwick/synccoordinator.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gw {

class DayTurnWatch;
class DesktopServices;
class HoverHighlight;
class SingleInstance;
struct FileExport;

struct GladwickOptions {
    std::string programFolder; // the installation folder, ending in "/"
    DesktopServices *desktop = nullptr;
    Clock clock = systemClock();
    Pacing pacing;
    SingleInstance *instance = nullptr; // this session's lock and command socket, when held
    bool watchSystemBus = false;        // resumes and zone changes from logind and timedated
};

class GladwickApp : public QObject {
    Q_OBJECT
public:
    explicit GladwickApp(GladwickOptions options);
    ~GladwickApp() override;

    // Start-up steps up to the main loop. False when a fatal error ended the
    // program (its message shown, nothing written).
    bool startUp();
    // startUp, then the main loop until the close path or a fatal error. Always 0.
    int run();

    bool hasEnded() const { return ended_; }
    MainWindow *mainWindow() const { return window_.get(); }
    Settings &settings() { return settings_; }
    BirthdayList &list() { return list_; }
    const LanguageTable &language() const { return language_; }
    std::string settingsPath() const;
    std::string listPath() const;

    // The commands of the menus, buttons and controls.
    void newEntry();
    void editEntry();
    void deleteSelectedEntry();
    void deleteAllEntries();
    void chooseColour();
    void setLeadTime(int index);
    void toggleSound();
    void toggleUpdateCheck();
    void chooseSoundFile();
    void launchVersionChecker(bool automatic);
    void openHelp();
    void showAbout();
    void switchLanguage(const QString &name);
    void giftSearch();
    void openProfileLink(int k);
    void registerAutostart();
    void importContacts();
    void exportCalendar();
    void exportContacts();
    void exportTable();
    void printCalendar();
    // passwordFault: the window opens asking for the password (SyncFault), 0 for none.
    void syncAddressBook(int passwordFault = 0);
    // One sync in the background (gladwick-sync); see SyncCoordinator::start.
    bool startSync(bool allowMassRemoval = false);
    bool syncRunning() const;
    void restoreBackup();
    void toggleBelatedReminders();
    void undo();
    void showTodaysReminders();
    // The lists show the new day's ages, days left and colour; while another
    // window is open, once it has closed.
    void turnDay();
    // The close box: the list, then the settings, then the end.
    void closePath();
    // A termination signal in the main loop, or the session manager's quit:
    // the modal windows closed (an editor keeping what was typed), then the
    // close path, exit code 0.
    void endBySignal();
    // The session manager's end-of-session request: list and settings written,
    // no box, no end (the session may still be cancelled).
    void commitSession();
    // A command from another process on the instance's socket.
    void handleCommand(const QByteArray &command, const std::function<void(const QByteArray &)> &reply);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The Gladwick rule of the gift-search corner's hover colour.
    static bool hoverInside(QPoint clientPosition, int innerWidth, int innerHeight, int hintWidth);

private:
    // What the deletions removed, the latest last: each entry with its index
    // in the list as it was, in ascending order.
    struct UndoStep {
        std::vector<std::pair<int, BirthdayEntry>> removed;
    };

    // The start-up's steps, in their order; false when one ended the program.
    bool prepareProfile();
    bool readSettings(const DataLayout &data);
    void takeDesktopLanguage(const DataLayout &data); // a new user's language, by the locale
    bool readLanguage(const DataLayout &data);
    bool takeOverOldList(const DataLayout &data); // an earlier version's, on the first start
    bool readList();
    bool makeFonts();
    void showMainWindow(const DataLayout &data);
    void connectMainWindow();
    void startHoverHighlight();
    // Autostart registered once, the update question of the first start, the
    // version check when it is on.
    bool autostartAndVersionCheck();
    bool askAtStart(const std::string &title, const std::string &question);
    bool ensureFolders(const std::string &parent);
    // After the list could not be read at start: the offer to restore a backup.
    void offerRestoreAtStart();

    void dispatch(MainWindow::Command command);
    // Closes the open modal windows; false when none was open.
    bool closeModalWindows();
    void showEntryDetailsFor(int tab);
    void fatal(const QString &title, const QString &text, bool beep = true);
    void fatalText(Text message);
    bool writeSettings(); // false when the program ended
    // The list merged with the file as it is now, written atomically; the
    // merge becomes the list in memory. False when the write failed.
    bool writeList(bool quiet = false);
    // After a change: written at once; a failure is told once, the list kept.
    void listChanged();
    void refillAfterMerge();
    // A modal window other than the sync window is open (an editor, About, a message).
    bool otherWindowOpen() const;
    // The origins of list_'s entries in base_ and in the sync's base, as entries come and go.
    void originsInsert(int at);
    void originsErase(int at);
    void originsReset();
    void pushUndo(UndoStep step);
    void updateUndoAction();
    // A backup of the file before a change that removes many at once; when
    // none can be written, the user decides. False: the change is not made.
    bool backupBeforeChange(QWidget *parent);
    // The chosen backup read, the user asked whether it replaces the list,
    // the current list backed up first; nothing (the reason told) when
    // either fails or the user stops.
    std::optional<std::string> readBackupForRestore(const std::string &backup);
    // The chosen backup's bytes as the list, written and shown.
    void takeRestoredList(const std::string &bytes);
    // The list could not be written at close: try again, or keep it in a
    // rescue file in the settings folder. False when the program ended.
    bool saveOrRescueAtClose();
    std::string rescuePath() const;
    // A list rescued at the last close: shown as the restore window shows a
    // backup, taken in or kept among the backups.
    void takeInRescuedList();
    // The restore window over parent; the chosen backup.
    std::optional<std::string> chooseBackup(QWidget *parent);
    // The save dialog of an export: "<filter> (*.<suffix>)" and all files,
    // "<suggested>.<suffix>" in the documents folder. Empty when cancelled.
    QString chooseExportFile(Text title, Text filter, const char *suffix, const char *suggested);
    // An export's outcome in a box: title and done (see fileExportText) when written.
    void tellExport(Text title, const FileExport &result, const QString &path,
                    Text done = Text::ExportEntriesDone);
    void endProgram();
    QString text(Text t) const;

    static constexpr std::size_t undoDepth = 100;

    GladwickOptions options_;
    Settings settings_;
    LanguageTable language_;
    BirthdayList list_;
    MainFonts fonts_;
    QImage defaultPicture_; // the shipped picture the details panel shows for no picture
    ProfileLayout profile_; // resolved by the start-up
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<HoverHighlight> hover_;
    // The list as last read or written.
    std::shared_ptr<const BirthdayList> base_ = std::make_shared<const BirthdayList>();
    EntryOrigins origins_;  // where each entry of list_ stands in base_
    Settings settingsBase_; // the settings as last read or written
    // The list file as this program last read or wrote it.
    std::shared_ptr<const BirthdayList> onDisk_ = std::make_shared<const BirthdayList>();
    bool writeFailureTold_ = false;
    std::unique_ptr<SyncCoordinator> sync_;
    std::vector<UndoStep> undoSteps_;
    bool ended_ = false;
    bool inMainLoop_ = false;
    bool endingBySignal_ = false; // no questions: the close path keeps the list as it can
    void watchTheDay();
    std::unique_ptr<DayTurnWatch> dayTurn_;
    bool dayTurnPending_ = false;
};

} // namespace gw
