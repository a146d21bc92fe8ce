#pragma once
// The address-book sync as the running Gladwick coordinates it: gladwick-sync
// started in the background (at start, from the sync window, from the command
// line, at the close), its report taken to the sync window, the command line
// or the window's title, its pulled list merged into the list, and the
// window's deletions and renames recorded in the sync state.

#include "core/birthdaylist.h"
#include "core/language.h"
#include "core/listmerge.h"
#include "core/profile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace gw {

class DesktopServices;
class MainWindow;
class SyncProcess;
class SyncWindow;
struct SyncReport;
namespace sync {
struct SyncState;
}

class SyncCoordinator : public QObject {
    Q_OBJECT
public:
    // What the coordinator uses of the program. The references stay valid
    // while it lives; the profile is resolved by the program's start-up.
    struct Program {
        std::string programFolder; // ends in "/"
        DesktopServices &desktop;
        const LanguageTable &language;
        const ProfileLayout &profile;
        const std::unique_ptr<MainWindow> &window;
        // Writes the list, merging the file as it is (a pulled list too);
        // quiet: a list too full for the file is not told.
        std::function<bool(bool quiet)> writeList;
        // The list as last written, and where each entry in memory stands in it.
        std::function<std::pair<BirthdayList, EntryOrigins>()> listAsWritten;
    };
    using Reply = std::function<void(const QByteArray &)>;
    using Record = std::function<void(sync::SyncState &)>;

    explicit SyncCoordinator(Program program);
    ~SyncCoordinator() override;

    bool running() const;
    // One sync in the background; the pull is merged into the list when it
    // is in and no other window is open. False when one runs already, none
    // is set up or the program could not start.
    bool start(bool allowMassRemoval = false);
    // The sync at start, when the profile syncs at every start: after the
    // window shows, so that it stays usable.
    void startAtStart();
    // The sync window, modal; passwordFault (a SyncFault, 0 for none): it
    // opens asking for the password again.
    void openWindow(int passwordFault = 0);
    // `gladwick --sync` while this window runs: this instance syncs and
    // answers with the report line.
    void syncForCommandLine(bool allowMassRemoval, const Reply &reply);
    // A change to the sync state; while a sync runs it waits for the sync's end.
    void record(Record change);

    // writeList: while a sync runs the list waits in memory (the sync writes
    // its pull over the file at its end). The file differs from what the
    // program last wrote: the merge of the pull with the list, from the list
    // as the sync read it; nothing when the file is no pull.
    std::optional<ListMerge> mergePull(const BirthdayList &file, const BirthdayList &lastWritten,
                                       const BirthdayList &mine) const;
    // The list was written: a pull in it is taken.
    void listWritten();
    // The list's entries as they come and go, for the merge of the next pull.
    void entryInserted(int at);
    void entryErased(int at);
    void entriesReplaced(std::size_t count);

    // A modal window other than the sync window is open (an editor, About,
    // a message): the sync window holds nothing of the list.
    bool otherWindowOpen() const;

    // The close path: closeBegins waits for a running sync (its end merges
    // and writes); after the list and the settings are written, closeEnds
    // lays the records kept back and runs the sync at close, all within the
    // close's 10 s.
    void closeBegins();
    void closeEnds();
    // The session's end and a restart: a running sync gets up to 10 s.
    void waitForRunning();
    // The program has ended: nothing is started or merged any more.
    void programEnded();

private:
    void finished(const SyncReport &report);
    void forgetFailure();
    // The main window's title with a note after it ("syncing…"); none: as it was.
    void setTitleNote(std::optional<Text> note);
    // Lays the records kept meanwhile over the state, once no other sync
    // holds it (waiting up to waitMs; else they are tried again shortly).
    void layRecords(qint64 waitMs = 0);
    void applyWhenFree(const SyncReport &report);
    void waitAtMost(qint64 ms);
    std::string statePath() const;
    QString syncProgram() const;
    QString text(Text t) const;

    static constexpr qint64 waitLimitMs = 10000;

    Program program_;
    std::unique_ptr<SyncProcess> process_;
    SyncWindow *window_ = nullptr; // while it is open
    QString password_;             // this session's, when there is no secret store
    QString plainTitle_;           // the main window's title while a note follows it
    // The list as gladwick-sync read it and where each entry of the list
    // stands in it: the program writes its pulled list over the file at its
    // end, and that is merged from here, so what changed meanwhile stays.
    // Kept until that merge is written.
    struct Base {
        BirthdayList list;
        EntryOrigins origins;
    };
    std::optional<Base> base_;
    // While a sync runs, or another sync holds the state's lock: the state
    // records made meanwhile (a sync writes its own state at its end).
    std::optional<std::vector<Record>> records_;
    bool recordsRetryPending_ = false;
    // A background sync that failed with nobody watching: the title says so
    // until the sync window shows why or the next sync starts.
    std::unique_ptr<SyncReport> unseenFailure_;
    bool setupRun_ = false; // the running program only picks the book (--setup)
    // Command-line syncs waiting for the running one's report.
    std::vector<Reply> replies_;
    bool closing_ = false;
    QElapsedTimer closeClock_;
    bool ended_ = false;
};

} // namespace gw
