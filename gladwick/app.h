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

class DesktopServices;
class HoverHighlight;
class SingleInstance;
class SyncProcess;
class SyncWindow;
struct SyncReport;
namespace sync {
struct SyncState;
}

struct GladwickOptions {
    std::string programFolder; // the installation folder, ending in "/"
    DesktopServices *desktop = nullptr;
    Clock clock = systemClock();
    Pacing pacing;
    SingleInstance *instance = nullptr; // this session's lock and command socket, when held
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
    // passwordFault: the window opens asking for the password (SyncFault), 0 for none.
    void syncAddressBook(int passwordFault = 0);
    // One sync in the background (gladwick-sync); the pull is merged into the
    // list when it is in and no other window is open. False when one runs already.
    bool startSync(bool allowMassRemoval = false);
    bool syncRunning() const;
    void restoreBackup();
    void toggleBelatedReminders();
    void undo();
    // The close box: the list, then the settings, then the end.
    void closePath();
    // A termination signal in the main loop: the close path, exit code 0.
    void endBySignal();
    // The session manager's end-of-session request: list and settings written,
    // no box, no end (the session may still be cancelled).
    void commitSession();
    // A command from another process on the instance's socket.
    void handleCommand(const QByteArray &command, const std::function<void(const QByteArray &)> &reply);

    // The Gladwick rule of the gift-search corner's hover colour.
    static bool hoverInside(QPoint clientPosition, int innerWidth, int innerHeight, int hintWidth);

private:
    void dispatch(MainWindow::Command command);
    void showEntryDetailsFor(int tab);
    void fatal(const QString &title, const QString &text, bool beep = true);
    void fatalText(Text message);
    void takeDesktopLanguage(const DataLayout &data); // a new user's language, by the locale
    bool writeSettings();                             // false when the program ended
    // The list merged with the file as it is now, written atomically; the
    // merge becomes the list in memory. False when the write failed.
    bool writeList(bool quiet = false);
    // After a change: written at once; a failure is told once, the list kept.
    void listChanged();
    void refillAfterMerge();
    // A modal window other than the sync window is open (an editor, About, a message).
    bool otherWindowOpen() const;
    void syncFinished(const SyncReport &report);
    void forgetSyncFailure();
    // The main window's title with a note after it ("syncing…"); none: as it was.
    void setTitleNote(std::optional<Text> note);
    // Lays the records kept meanwhile over the state, once no other sync
    // holds it (waiting up to waitMs; else they are tried again shortly).
    void recordsAfterSync(qint64 waitMs = 0);
    void applySyncWhenFree(const SyncReport &report);
    // The close path's sync, given the time left of its 10 s.
    void syncAtClose(qint64 ms);
    void waitForRunningSync(qint64 ms);
    static constexpr qint64 syncWaitLimitMs = 10000;
    std::string syncStatePath() const;
    // A change to the sync state; while the program runs it is kept until it ends.
    void recordForSync(std::function<void(sync::SyncState &)> change);
    // The origins of list_'s entries in base_ and in the sync's base, as entries come and go.
    void originsInsert(int at);
    void originsErase(int at);
    void originsReset();
    QString syncProgram() const;
    bool ensureFolders(const std::string &parent);
    void endProgram();
    QString text(Text t) const;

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
    // The list as gladwick-sync read it and where each entry of list_ stands
    // in it: the program writes its pulled list over the file at its end, and
    // that is merged from here, so what changed meanwhile stays. Kept until
    // that merge is written.
    struct SyncBase {
        BirthdayList list;
        EntryOrigins origins;
    };
    std::optional<SyncBase> syncBase_;
    // While the program runs, or another sync holds the state's lock: the
    // state records made meanwhile (a sync writes its own state at its end).
    std::optional<std::vector<std::function<void(sync::SyncState &)>>> syncRecords_;
    bool recordsRetryPending_ = false;
    bool writeFailureTold_ = false;
    std::unique_ptr<SyncProcess> sync_;
    SyncWindow *syncWindow_ = nullptr; // while it is open
    QString syncPassword_;             // this session's, when there is no secret store
    QString plainTitle_;               // the main window's title while a note follows it
    // A background sync that failed with nobody watching: the title says so
    // until the sync window shows why or the next sync starts.
    std::unique_ptr<SyncReport> unseenSyncFailure_;
    bool closing_ = false;
    bool setupRun_ = false; // the running program only picks the book (--setup)
    // Command-line syncs waiting for the running one's report.
    std::vector<std::function<void(const QByteArray &)>> syncReplies_;
    // What the deletions removed, the latest last: each entry with its index
    // in the list as it was, in ascending order.
    struct UndoStep {
        std::vector<std::pair<int, BirthdayEntry>> removed;
    };
    std::vector<UndoStep> undoSteps_;
    static constexpr std::size_t undoDepth = 100;
    void pushUndo(UndoStep step);
    // The chosen backup read, the current list backed up first; nothing
    // (the reason told) when either fails.
    std::optional<std::string> readBackupForRestore(const std::string &backup);
    // After the list could not be read at start: the offer to restore a backup.
    void offerRestoreAtStart();
    // The restore window over parent; the chosen backup.
    std::optional<std::string> chooseBackup(QWidget *parent);
    void updateUndoAction();
    bool ended_ = false;
    bool inMainLoop_ = false;
};

} // namespace gw
