#include "gladwick/synccoordinator.h"

#include "desktop/appconfig.h"
#include "desktop/desktopservices.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "gladwick/mainwindow.h"
#include "gladwick/syncwindow.h"
#include "sync/syncstate.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace gw {

SyncCoordinator::SyncCoordinator(Program program) : program_(std::move(program)) {}

SyncCoordinator::~SyncCoordinator()
{
    // A run still going is stopped; its end no longer reaches this object.
    if (process_) {
        QObject::disconnect(process_.get(), nullptr, this, nullptr);
        process_.reset();
    }
}

QString SyncCoordinator::text(Text t) const
{
    return toQt(program_.language.text(t));
}

std::string SyncCoordinator::statePath() const
{
    return program_.profile.settingsFolder() + "/" + std::string(sync::syncStateFileName);
}

QString SyncCoordinator::syncProgram() const
{
    return pathText(DataLayout::ofProgramFolder(program_.programFolder).folder + "/gladwick-sync");
}

bool SyncCoordinator::running() const
{
    return process_ && process_->busy();
}

void SyncCoordinator::record(Record change)
{
    // gladwick-sync writes its state at its end: what is recorded meanwhile waits for that.
    if (records_) {
        records_->push_back(std::move(change));
        return;
    }
    // Only a profile that has synced keeps a sync state.
    if (!QFile::exists(pathText(statePath())))
        return;
    records_.emplace();
    records_->push_back(std::move(change));
    layRecords();
}

void SyncCoordinator::layRecords(qint64 waitMs)
{
    if (!records_)
        return;
    const std::string path = statePath();
    if (!records_->empty() && QFile::exists(pathText(path))) {
        // A sync this program did not start (gladwick --sync from a timer)
        // writes its state at its end too: the records wait until it is done.
        const sync::SyncStateLock lock(path, static_cast<int>(std::max<qint64>(waitMs, 0)));
        if (lock.busy()) {
            if (!ended_ && !std::exchange(recordsRetryPending_, true)) {
                QTimer::singleShot(500, this, [this] {
                    recordsRetryPending_ = false;
                    if (!ended_ && !running()) // else its end (or the close) lays them
                        layRecords();
                });
            }
            return;
        }
        // An unreadable state stays as it is: the next sync stops at it and offers to start over.
        sync::LoadedSyncState loaded = sync::loadSyncState(path);
        if (loaded.outcome == sync::LoadedSyncState::Outcome::Read) {
            for (const auto &change : *records_)
                change(loaded.state);
            sync::saveSyncState(path, loaded.state);
        }
    }
    records_.reset();
}

void SyncCoordinator::openWindow(int passwordFault)
{
    AppConfig config = AppConfig::ofProfile(program_.profile);
    SyncWindow::Hooks hooks;
    hooks.sessionPassword = &password_;
    hooks.syncNow = [this](const QString &) { start(); };
    SyncWindow window(program_.language, config, syncProgram(), hooks, program_.window.get());
    window.setStatePath(statePath());
    window_ = &window;
    if (unseenFailure_)
        window.showReport(*unseenFailure_);
    forgetFailure();
    if (running())
        window.showRunning();
    if (passwordFault != 0)
        window.showPasswordRefused(passwordFault);
    window.exec();
    window_ = nullptr;
}

bool SyncCoordinator::start(bool allowMassRemoval)
{
    if (ended_ || running())
        return false;
    const AppConfig config = AppConfig::ofProfile(program_.profile);
    if (config.syncUrl().isEmpty() || config.syncUser().isEmpty())
        return false;
    // The program reads the list from the file: it gets everything typed so far.
    program_.writeList(true);
    if (!process_) {
        process_ = std::make_unique<SyncProcess>(syncProgram());
        connect(process_.get(), &SyncProcess::finished, this,
                [this](int exitCode, const QByteArray &output, const QByteArray &) {
                    finished(parseSyncReport(output, exitCode));
                });
    }
    QStringList arguments{QStringLiteral("--sync"), QStringLiteral("--report")};
    if (config.syncBook().isEmpty()) {
        // No book chosen yet: the first found is taken, or "Birthdays" made.
        arguments = QStringList{QStringLiteral("--sync"), QStringLiteral("--report"),
                                QStringLiteral("--setup"), config.syncUrl(), config.syncUser()};
    }
    setupRun_ = config.syncBook().isEmpty();
    if (allowMassRemoval)
        arguments << QStringLiteral("--allow-mass-removal");
    if (!password_.isEmpty())
        arguments << QStringLiteral("--password-stdin");
    // What the program reads: the file as this program just wrote it.
    auto [written, origins] = program_.listAsWritten();
    base_ = Base{std::move(written), std::move(origins)};
    if (!records_) // else records still wait for another sync's end
        records_.emplace();
    if (!process_->start(arguments, password_)) {
        base_.reset();
        layRecords();
        setupRun_ = false;
        return false;
    }
    if (window_)
        window_->showRunning();
    forgetFailure();
    setTitleNote(Text::SyncTitleRunning);
    return true;
}

void SyncCoordinator::startAtStart()
{
    if (AppConfig::ofProfile(program_.profile).autoSync())
        QTimer::singleShot(0, this, [this] { start(); });
}

void SyncCoordinator::syncForCommandLine(bool allowMassRemoval, const Reply &reply)
{
    if (!running() && !start(allowMassRemoval)) {
        reply(QByteArrayLiteral(
            "failed\t0\tno address book is set up: open Address book sync in the first menu\n"));
        return;
    }
    replies_.push_back(reply);
}

void SyncCoordinator::finished(const SyncReport &report)
{
    setTitleNote(std::nullopt);
    layRecords();
    if (ended_)
        return;
    // Whatever the report says, the program may have written its pulled list:
    // the file gets what was typed meanwhile back at once (the list on screen
    // takes the pull in when no other window is open).
    program_.writeList(true);
    if (std::exchange(setupRun_, false) && report.kind == SyncReport::Kind::Failed &&
        report.detail.startsWith(QLatin1String("the sync program"))) {
        // A --setup run that found or made the book writes no report: the sync itself follows.
        const AppConfig config = AppConfig::ofProfile(program_.profile);
        if (!config.syncBook().isEmpty() && !closing_) {
            start();
            return;
        }
    }
    if (!replies_.empty()) {
        // A command-line request: answered with the report; a mass removal is not asked here.
        const QByteArray line = formatSyncReport(report);
        for (const auto &reply : std::exchange(replies_, {}))
            reply(line);
        if (report.kind == SyncReport::Kind::Done)
            applyWhenFree(report);
        if (window_)
            window_->showReport(report);
        return;
    }
    if (report.kind == SyncReport::Kind::Confirm) {
        if (closing_)
            return; // nothing removed unasked; the next sync asks
        if (window_)
            window_->showReport(report);
        QWidget *parent = window_ ? static_cast<QWidget *>(window_) : program_.window.get();
        if (program_.desktop.askYesNo(parent, text(Text::SyncWindowTitle),
                                      describeReport(program_.language, report)))
            start(true);
        return;
    }
    if (passwordRefused(report) && !window_ && !closing_ && !QApplication::activeModalWidget()) {
        // A background sync: the sync window asks for the password again.
        QTimer::singleShot(0, this, [this, fault = report.errorCode] { openWindow(fault); });
        return;
    }
    if (report.kind == SyncReport::Kind::Done)
        applyWhenFree(report);
    if (window_) {
        window_->showReport(report);
    } else if ((report.kind == SyncReport::Kind::Failed || report.notPushed > 0) && !closing_ &&
               program_.window) {
        // Not whole either: changes the server did not take wait for the next sync.
        unseenFailure_ = std::make_unique<SyncReport>(report);
        setTitleNote(Text::SyncTitleFailed);
    }
}

void SyncCoordinator::forgetFailure()
{
    if (std::exchange(unseenFailure_, nullptr))
        setTitleNote(std::nullopt);
}

void SyncCoordinator::setTitleNote(std::optional<Text> note)
{
    MainWindow *window = program_.window.get();
    if (!window || (!note && plainTitle_.isEmpty()))
        return;
    if (plainTitle_.isEmpty())
        plainTitle_ = window->windowTitle();
    window->setWindowTitle(note ? plainTitle_ + QStringLiteral(" \u2013 ") + text(*note) : plainTitle_);
    if (!note)
        plainTitle_.clear();
}

void SyncCoordinator::applyWhenFree(const SyncReport &report)
{
    // Never under an open editor or About window: it waits until they close.
    if (!closing_ && otherWindowOpen()) {
        QTimer::singleShot(200, this, [this, report] { applyWhenFree(report); });
        return;
    }
    // The program wrote the pulled list; the merge keeps what was typed meanwhile.
    program_.writeList(true);
}

bool SyncCoordinator::otherWindowOpen() const
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window_;
}

std::optional<ListMerge> SyncCoordinator::mergePull(const BirthdayList &file, const BirthdayList &lastWritten,
                                                    const BirthdayList &mine) const
{
    // A file this program did not write, after a sync started: the sync's pulled list.
    if (!base_ || file == lastWritten)
        return std::nullopt;
    return mergeListsByField(base_->list, file, mine, base_->origins);
}

void SyncCoordinator::listWritten()
{
    if (!running())
        base_.reset();
}

void SyncCoordinator::entryInserted(int at)
{
    if (!base_)
        return;
    EntryOrigins &origins = base_->origins;
    const std::size_t place = std::min(static_cast<std::size_t>(std::max(at, 0)), origins.size());
    origins.insert(origins.begin() + static_cast<std::ptrdiff_t>(place), std::nullopt);
}

void SyncCoordinator::entryErased(int at)
{
    if (!base_)
        return;
    EntryOrigins &origins = base_->origins;
    if (at >= 0 && at < static_cast<int>(origins.size()))
        origins.erase(origins.begin() + at);
}

void SyncCoordinator::entriesReplaced(std::size_t count)
{
    if (base_)
        base_->origins.assign(count, std::nullopt);
}

void SyncCoordinator::waitAtMost(qint64 ms)
{
    // Its end (inside the wait) merges the pull and writes the list; after
    // the time it is stopped, and the rest is pushed next time.
    if (running())
        process_->waitForEnd(static_cast<int>(std::max<qint64>(ms, 0)));
}

void SyncCoordinator::waitForRunning()
{
    waitAtMost(waitLimitMs);
}

void SyncCoordinator::closeBegins()
{
    closing_ = true;
    closeClock_.start();
    waitAtMost(waitLimitMs);
}

void SyncCoordinator::closeEnds()
{
    // Records held back by a sync this program did not start: its end is
    // waited for as long as the close allows.
    layRecords(waitLimitMs - closeClock_.elapsed());
    const qint64 left = waitLimitMs - closeClock_.elapsed();
    if (AppConfig::ofProfile(program_.profile).autoSync() && left > 0 && start())
        waitAtMost(left);
}

void SyncCoordinator::programEnded()
{
    ended_ = true;
}

} // namespace gw
