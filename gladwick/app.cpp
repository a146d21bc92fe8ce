#include "gladwick/app.h"
#include "gladwick/entryeditor.h"

#include "core/backups.h"
#include "core/duerule.h"
#include "core/entryidentity.h"
#include "core/fieldmerge.h"
#include "core/files.h"
#include "core/giftkeywords.h"
#include "core/languagecodes.h"
#include "core/languagefiles.h"
#include "core/migration.h"
#include "core/reminderrun.h"
#include "core/textrules.h"
#include "desktop/appconfig.h"
#include "desktop/autostart.h"
#include "desktop/buildsettings.h"
#include "desktop/builtinpictures.h"
#include "desktop/colours.h"
#include "desktop/dailyrun.h"
#include "desktop/dayturn.h"
#include "desktop/desktopservices.h"
#include "desktop/endsignals.h"
#include "desktop/fonts.h"
#include "desktop/giftsearch.h"
#include "desktop/hoverhighlight.h"
#include "desktop/paintthreads.h"
#include "desktop/pictureloader.h"
#include "desktop/singleinstance.h"
#include "desktop/startuptrace.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "desktop/weblinks.h"
#include "desktop/windowplacement.h"
#include "gladwick/aboutwindow.h"
#include "gladwick/contactimport.h"
#include "gladwick/entrycommands.h"
#include "gladwick/entrydetails.h"
#include "gladwick/importpreview.h"
#include "gladwick/printlayout.h"
#include "gladwick/printwindow.h"
#include "gladwick/restorewindow.h"
#include "platform/qttranslations.h"
#include "sync/syncstate.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

const char *const fontMissingText = "Couldn't create the font: Arial 11 bold underlined";

std::string withTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The installed user guide in the language of the interface, else in English:
// help/<language>/help-introduction.html in the program folder.
QString helpPagePath(const std::string &programFolder, const std::string &languageName)
{
    const QString help = toQt(programFolder) + QStringLiteral("help/");
    const QString page = QStringLiteral("/help-introduction.html");
    const QString own = help + toQt(languageName) + page;
    if (isPlainFileName(languageName) && QFileInfo::exists(own))
        return own;
    return help + QStringLiteral("English") + page;
}

} // namespace

GladwickApp::GladwickApp(GladwickOptions options) : options_(std::move(options))
{
    options_.programFolder = withTrailingSlash(options_.programFolder);
    sync_ = std::make_unique<SyncCoordinator>(
        SyncCoordinator::Program{options_.programFolder, *options_.desktop, language_, profile_, window_,
                                 [this](bool quiet) { return writeList(quiet); },
                                 [this] { return std::make_pair(*onDisk_, matchEntries(list_, *onDisk_)); }});
}

GladwickApp::~GladwickApp()
{
    if (hover_)
        hover_->stop();
    // A run still going is stopped before the window it reports to goes.
    sync_.reset();
}

QString GladwickApp::text(Text t) const
{
    return toQt(language_.text(t));
}

std::string GladwickApp::settingsPath() const
{
    // The settings' place does not depend on the documents folder: known before the start-up.
    return ProfileLayout{pathBytes(settingsBaseFolder()), {}, {}}.settingsFile();
}

std::string GladwickApp::listPath() const
{
    return profile_.listFile();
}

void GladwickApp::endProgram()
{
    if (hover_)
        hover_->stop();
    ended_ = true;
    sync_->programEnded();
    if (window_)
        window_->hide();
    // Only the main loop is left; exit() would also stop every later loop of the process.
    if (inMainLoop_)
        QCoreApplication::exit(0);
}

void GladwickApp::fatal(const QString &title, const QString &text, bool beep)
{
    if (beep)
        options_.desktop->errorBeep();
    options_.desktop->message(window_ && window_->isVisible() ? window_.get() : nullptr, title, text);
    endProgram();
}

void GladwickApp::fatalText(Text message)
{
    fatal(text(Text::ErrorTitle), text(message));
}

bool GladwickApp::ensureFolders(const std::string &parent)
{
    std::string folder = parent;
    for (const std::string &name : profileFolderNames()) {
        if (!ensureFolder(folder, name).ok()) {
            fatal(QStringLiteral("ERROR"),
                  QStringLiteral("Couldn't create the folder: ") + pathText(joinPath(folder, name)));
            return false;
        }
        folder = joinPath(folder, name);
    }
    return true;
}

bool GladwickApp::startUp()
{
    traceFirstPaint();
    startupStep("start");
    const DataLayout data = DataLayout::ofProgramFolder(options_.programFolder);
    // The window's pictures decoded, the default one scaled to its square,
    // while the rest of the start-up runs.
    preparePictures(pathText(data.defaultPicture()));
    startPaintThreads();
    if (!prepareProfile() || !readSettings(data) || !readLanguage(data) || !takeOverOldList(data))
        return false;
    startupStep("settings, language and migration read");
    if (!readList())
        return false;
    startupStep("list read");
    if (!makeFonts())
        return false;
    startupStep("fonts made");
    showMainWindow(data);
    connectMainWindow();
    options_.pacing.pause(20);
    startHoverHighlight();
    if (!autostartAndVersionCheck())
        return false;
    window_->setCurrentTab(0);
    window_->fillAllList();
    startupStep("All list filled");
    takeInRescuedList();
    if (ended_)
        return false;
    watchTheDay();
    sync_->startAtStart();
    return true;
}

void GladwickApp::watchTheDay()
{
    // A window left open over midnight shows the new day.
    dayTurn_ = std::make_unique<DayTurnWatch>();
    connect(dayTurn_.get(), &DayTurnWatch::dayMayHaveTurned, this, &GladwickApp::turnDay);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (dayTurnPending_)
                QTimer::singleShot(0, this, &GladwickApp::turnDay);
        });
    if (options_.watchSystemBus)
        QTimer::singleShot(0, this, [this] { dayTurn_->watchSystemBus(); });
}

bool GladwickApp::prepareProfile()
{
    // Windows always has %APPDATA%; a new Linux account may not have ~/.config yet.
    QDir().mkpath(settingsBaseFolder());
    if (!ensureFolders(pathBytes(settingsBaseFolder())))
        return false;
    // Without a documents folder the list folders sit below the program folder.
    profile_ = resolveProfile(options_.programFolder);
    if (!ensureFolders(profile_.listBase))
        return false;
    // Temporaries of writers that died (a crash, a power cut) go before anything is written.
    removeStaleTemporaries(settingsPath());
    removeStaleTemporaries(listPath());
    // And those of a killed import's pictures or of a backup cut short.
    removeStaleTemporariesIn(joinPath(profile_.listFileFolder(), "pictures"));
    removeStaleTemporariesIn(backupFolder(listPath()));
    return true;
}

bool GladwickApp::readSettings(const DataLayout &data)
{
    const std::string settingsDir = profile_.settingsFolder();
    const Status seeded = seedFile(settingsDir, "config.txt", data.defaultSettings());
    if (!seeded.ok()) {
        fatal(QStringLiteral("ERROR"),
              QStringLiteral("Couldn't copy: 'data/config.txt' to the directory: '") +
                  pathText(joinPath(settingsDir, "config.txt")),
              false);
        return false;
    }

    const auto loadedSettings = loadSettings(settingsPath());
    if (!loadedSettings) {
        fatal(QStringLiteral("ERROR"), QStringLiteral("Couldn't find: ") + pathText(settingsPath()));
        return false;
    }
    settings_ = *loadedSettings;
    settingsBase_ = settings_;
    // A new user speaks the desktop's language from the first question on.
    if (seeded.code == StatusCode::Done)
        takeDesktopLanguage(data);
    return true;
}

bool GladwickApp::readLanguage(const DataLayout &data)
{
    const std::string languageName = settings_[Settings::LanguageName];
    // Only a name inside the language folder, never a path out of it.
    const auto loadedLanguage =
        isPlainFileName(languageName) ? loadLanguage(data.languageFile(languageName)) : std::nullopt;
    if (!loadedLanguage) {
        fatal(QStringLiteral("ERROR"), QStringLiteral("Couldn't find: 'data/language/") + toQt(languageName) +
                                           QStringLiteral(".txt'"));
        return false;
    }
    language_ = *loadedLanguage;
    platform::useQtTranslations(toQt(localeOfLanguage(languageName)));
    options_.desktop->openFailed = [self = QPointer<GladwickApp>(this)](const QString &address) {
        if (self)
            self->options_.desktop->message(self->window_.get(), self->text(Text::ErrorTitle),
                                            self->text(Text::AddressNotOpened) + QStringLiteral("\n\n") +
                                                address);
    };
    return true;
}

bool GladwickApp::askAtStart(const std::string &title, const std::string &question)
{
    return options_.desktop->askYesNo(nullptr, toQt(title), toQt(question));
}

bool GladwickApp::takeOverOldList(const DataLayout &data)
{
    const std::string &program = options_.programFolder;
    const Status migration =
        migrateOldList(profile_.documents, profile_.listFileFolder(), data.defaultList(), language_,
                       [this](const std::string &title, const std::string &question) {
                           return askAtStart(title, question);
                       });
    if (migration.ok())
        return true;
    // Shipped files are named as the program names them: relative to its folder.
    std::string source = migration.detail;
    if (source.rfind(program, 0) == 0)
        source.erase(0, program.size());
    fatal(QStringLiteral("ERROR"),
          QStringLiteral("Couldn't copy: '") + pathText(source) + QStringLiteral("' to the directory: '") +
              pathText(migrationTarget(profile_.listFileFolder())),
          false);
    return false;
}

bool GladwickApp::readList()
{
    Loaded<BirthdayList> loadedList = loadList(listPath());
    if (!loadedList) {
        fatalText(Text::ListUnreadable);
        offerRestoreAtStart();
        return false;
    }
    list_ = std::move(*loadedList);
    // One copy serves as both until the first write makes them differ.
    onDisk_ = std::make_shared<const BirthdayList>(list_);
    base_ = onDisk_;
    origins_ = identityOrigins(list_);
    return true;
}

bool GladwickApp::makeFonts()
{
    const auto font = [](int size, bool underline) {
        return createFont(mainFontFace, size, true, underline);
    };
    const std::optional<QFont> fonts[] = {font(15, true), font(8, false), font(12, false), font(11, true)};
    const Text fontMissing[] = {Text::FontArial15Missing, Text::FontArial8Missing, Text::FontArial12Missing};
    for (int i = 0; i < 4; ++i) {
        if (!fonts[i]) {
            if (i < 3)
                fatalText(fontMissing[i]);
            else
                fatal(text(Text::ErrorTitle), QString::fromLatin1(fontMissingText));
            return false;
        }
    }
    fonts_ = MainFonts{*fonts[0], *fonts[1], *fonts[2], *fonts[3]};
    return true;
}

void GladwickApp::showMainWindow(const DataLayout &data)
{
    window_ = std::make_unique<MainWindow>(language_, settings_, list_, fonts_, options_.clock,
                                           options_.programFolder);
    window_->setWindowTitle(QStringLiteral("GLADWICK v." GLADWICK_VERSION));
    // Any number may stand in the file: the window comes up on screen, at a size
    // it can have (the seeded 900 x 660 for none), and that is what is written back.
    const StoredGeometry placed = windowOnScreen(
        {readInt32(settings_[Settings::MainWindowX]), readInt32(settings_[Settings::MainWindowY]),
         readInt32(settings_[Settings::MainWindowWidth]), readInt32(settings_[Settings::MainWindowHeight])},
        QSize(900, 660));
    window_->placeWindow(placed.x, placed.y, placed.width, placed.height);
    defaultPicture_ = shippedPicture(pathText(data.defaultPicture()));
    window_->setDetailsPicture(defaultPicture_);
    window_->layoutMainWindow();
    window_->updateLeadTimeChecks();
    startupStep("main window built and laid out");
    window_->show();
    startupStep("main window shown");
}

void GladwickApp::connectMainWindow()
{
    connect(window_.get(), &MainWindow::commandRequested, this, &GladwickApp::dispatch);
    window_->commandAction(MainWindow::Command::ToggleBelatedReminders)
        ->setChecked(AppConfig::ofProfile(profile_).belatedReminders());
    connect(window_.get(), &MainWindow::leadTimeChosen, this, &GladwickApp::setLeadTime);
    connect(window_.get(), &MainWindow::languageChosen, this, &GladwickApp::switchLanguage);
    connect(window_.get(), &MainWindow::profileLinkActivated, this, &GladwickApp::openProfileLink);
    connect(window_.get(), &MainWindow::listClicked, this, &GladwickApp::showEntryDetailsFor);
    connect(window_.get(), &MainWindow::closeRequested, this, &GladwickApp::closePath);
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &GladwickApp::commitSession);
        qGuiApp->installEventFilter(this);
    }
    updateUndoAction();
    if (options_.instance)
        options_.instance->setHandler([this](const QByteArray &command, const SingleInstance::Reply &reply) {
            handleCommand(command, reply);
        });
}

void GladwickApp::startHoverHighlight()
{
    const int hintWidth = language_.number(Text::GiftHintWidth);
    MainWindow *window = window_.get();
    hover_ = std::make_unique<HoverHighlight>(
        [window, hintWidth](QPoint pos) {
            return hoverInside(pos, window->innerWidth(), window->innerHeight(), hintWidth);
        },
        QColor(50, 140, 50), QColor(0, 0, 0));
    hover_->watch(window_->clientArea(), window_->giftHint());
    hover_->start();
}

bool GladwickApp::autostartAndVersionCheck()
{
    if (readNumber(settings_[Settings::AutostartDone]) == 0) {
        registerAutostart();
        if (ended_)
            return false;
    } else {
        // A move of the installation takes the logon entry and the daily run with it.
        const QString reminder =
            pathText(DataLayout::ofProgramFolder(options_.programFolder).reminderProgram());
        refreshAutostartEntry(reminder);
        refreshDailyRun(reminder, *options_.desktop);
    }
    if (readNumber(settings_[Settings::UpdateCheckMode]) == 0) {
        completeFirstStart(
            settings_, options_.programFolder,
            [this](const std::string &title, const std::string &question) {
                return askAtStart(title, question);
            },
            language_.text(Text::UpdateQuestionTitle), language_.text(Text::UpdateQuestionText));
        if (!writeSettings())
            return false;
    }
    if (readNumber(settings_[Settings::UpdateCheckMode]) == 1) {
        window_->updateCheckAction()->setChecked(true);
        launchVersionChecker(true);
    }
    return true;
}

int GladwickApp::run()
{
    if (startUp()) {
        inMainLoop_ = true;
        EndSignals::setArmed(true);
        QCoreApplication::exec();
        EndSignals::setArmed(false);
        inMainLoop_ = false;
    }
    if (hover_)
        hover_->stop();
    return 0;
}

bool GladwickApp::hoverInside(QPoint pos, int innerWidth, int innerHeight, int hintWidth)
{
    // In 64 bits: no sizes or widths make the bounds overflow.
    return std::int64_t(pos.x()) > std::int64_t(innerWidth) - hintWidth - 62 &&
           std::int64_t(pos.y()) > std::int64_t(innerHeight) - 50;
}

void GladwickApp::takeDesktopLanguage(const DataLayout &data)
{
    const std::optional<std::string> language =
        languageForLocale(messagesLocale(std::getenv), listLanguages(data.languageFolder()));
    if (!language || *language == settings_[Settings::LanguageName])
        return;
    // Written as a choice from the menu is, with the other slots as seeded: there
    // is no window yet. A failure shows at the next write, in this language.
    settings_[Settings::LanguageName] = *language;
    if (saveSettingsReminder(settingsPath(), settings_))
        settingsBase_ = settings_;
}

bool GladwickApp::writeSettings()
{
    if (ended_)
        return false;
    if (const auto onDisk = loadSettings(settingsPath()))
        takeReminderSlots(settings_, settingsBase_, *onDisk);
    if (!saveSettingsGladwick(settingsPath(), settings_, window_->geometryForSettings())) {
        fatalText(Text::SettingsNotWritten);
        return false;
    }
    settingsBase_ = settings_;
    return true;
}

bool GladwickApp::writeList(bool quiet)
{
    if (ended_)
        return false;
    // gladwick-sync read the file as it started and writes its pulled list
    // over it as it ends, its state with it: until then the list waits in
    // memory, and is then merged with the pull and written.
    if (sync_->running())
        return true;
    const std::string path = listPath();
    // The first write of a day keeps the day's first state.
    makeBackup(path, BackupKind::Daily, localTimeNow());

    BirthdayList merged = list_;
    std::vector<BirthdayEntry> leftOut;
    std::vector<FieldConflict> conflicts;
    if (const Loaded<BirthdayList> onDisk = loadList(path)) {
        // Field by field: Reminder's dismissal or another window's phone number
        // stays beside this window's gift idea; where both changed a field,
        // ours stays and the file's text goes to the conflicts file.
        std::optional<ListMerge> pulled = sync_->mergePull(*onDisk, *onDisk_, list_);
        ListMerge merge = pulled ? std::move(*pulled) : mergeListsByField(*base_, *onDisk, list_, origins_);
        merged = std::move(merge.list);
        leftOut = std::move(merge.leftOut);
        conflicts = std::move(merge.conflicts);
    }
    if (!leftOut.empty()) {
        // The file as it is holds the people who do not fit: it stays as a backup.
        makeBackup(path, BackupKind::BeforeChange, localTimeNow());
    }
    if (!saveList(path, merged))
        return false;
    if (!conflicts.empty()) {
        const LocalTime t = localTimeNow();
        char when[32];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute);
        appendConflicts(joinPath(profile_.listFileFolder(), conflictsFileName), conflicts, when,
                        "kept from Gladwick", "the file had");
    }
    onDisk_ = std::make_shared<const BirthdayList>(merged);
    sync_->listWritten();
    // An open editor holds an index into the list (the session's end may
    // write meanwhile): the merge is taken in once no modal window is open.
    // Until then the old base stays, and the next merge starts from it.
    if (!otherWindowOpen()) {
        base_ = onDisk_;
        origins_ = identityOrigins(merged);
        if (!(merged == list_)) {
            list_ = std::move(merged);
            refillAfterMerge();
        }
    }
    if (!leftOut.empty() && !quiet) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::ListFull));
    }
    return true;
}

bool GladwickApp::otherWindowOpen() const
{
    return sync_->otherWindowOpen();
}

void GladwickApp::refillAfterMerge()
{
    if (!window_)
        return;
    window_->refillVisibleList();
    window_->showEntry(window_->selectedEntryIndex());
}

void GladwickApp::listChanged()
{
    if (ended_)
        return;
    if (writeList()) {
        writeFailureTold_ = false;
        return;
    }
    // Kept in memory and tried again at the next change; told once.
    if (!writeFailureTold_) {
        writeFailureTold_ = true;
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::ListNotWritten));
    }
}

bool GladwickApp::saveOrRescueAtClose()
{
    // A signal or the session's end leaves no time for questions.
    while (!endingBySignal_) {
        options_.desktop->errorBeep();
        if (!options_.desktop->askYesNo(window_.get(), text(Text::ErrorTitle), text(Text::CloseSaveFailed)))
            break;
        if (writeList())
            return true;
    }
    // The settings folder is as often as not on another file system than the list.
    const std::string rescue = rescuePath();
    if (!writeFileAtomically(rescue, formatList(list_))) {
        fatalText(Text::ListNotWritten);
        return false;
    }
    if (!endingBySignal_)
        options_.desktop->message(window_.get(), text(Text::ErrorTitle),
                                  text(Text::RescueWritten).arg(pathText(rescue)));
    return true;
}

std::string GladwickApp::rescuePath() const
{
    return joinPath(profile_.settingsFolder(), "rescued-list.txt");
}

void GladwickApp::takeInRescuedList()
{
    const std::string rescue = rescuePath();
    struct stat st {};
    if (::stat(rescue.c_str(), &st) != 0)
        return;
    const Loaded<std::string> bytes = readFileBytes(rescue);
    const Loaded<BirthdayList> kept = bytes ? parseList(*bytes) : Loaded<BirthdayList>(bytes.status);
    BackupInfo info;
    info.path = rescue;
    info.kind = BackupKind::BeforeChange;
    std::tm made{};
    const std::time_t mtime = st.st_mtime;
    if (::localtime_r(&mtime, &made))
        info.time = {made.tm_year + 1900, made.tm_mon + 1, made.tm_mday,
                     made.tm_hour,        made.tm_min,     made.tm_sec};
    if (kept)
        info.entryCount = kept->entryCount();
    std::optional<std::string> chosen;
    {
        RestoreWindow window(language_, {info}, &list_, window_.get());
        window.setNote(text(Text::RescueFound));
        window_->setEnabled(false);
        window.setEnabled(true);
        if (window.exec() == QDialog::Accepted)
            chosen = window.chosen();
        window_->setEnabled(true);
    }
    if (chosen) {
        if (const std::optional<std::string> restored = readBackupForRestore(*chosen)) {
            takeRestoredList(*restored);
            if (!ended_)
                ::unlink(rescue.c_str());
            return;
        }
    }
    // Not taken in: it stays among the backups, and the start asks no more.
    if (bytes && storeBackup(listPath(), *bytes, localTimeNow()).status == BackupStatus::Made)
        ::unlink(rescue.c_str());
}

void GladwickApp::endBySignal()
{
    if (ended_ || !inMainLoop_)
        return;
    endingBySignal_ = true;
    // The modal windows' loops run inside the main loop: they are closed
    // first, and the close path runs once they have returned.
    if (closeModalWindows()) {
        QTimer::singleShot(0, this, &GladwickApp::endBySignal);
        return;
    }
    closePath();
    if (!ended_)
        endProgram();
}

bool GladwickApp::closeModalWindows()
{
    bool closed = false;
    // A window that would not close is hidden: nothing may keep the session's end waiting.
    for (int tries = 0; tries < 50; ++tries) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        closed = true;
        if (auto *editor = qobject_cast<EntryEditor *>(modal)) {
            if (editor->saveAtSessionEnd())
                continue;
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        if (modal->isVisible())
            modal->hide();
    }
    return closed;
}

bool GladwickApp::eventFilter(QObject *watched, QEvent *event)
{
    // The session manager's "die" asks the application to quit, and Qt's own
    // quit would stop at the main window, which is disabled while a modal
    // window is open: the session's end takes the signals' way instead.
    if (event->type() == QEvent::Quit && watched == qApp && inMainLoop_ && !ended_) {
        endBySignal();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void GladwickApp::commitSession()
{
    if (ended_ || !window_)
        return;
    sync_->waitForRunning();
    writeList(true);
    if (const auto onDisk = loadSettings(settingsPath()))
        takeReminderSlots(settings_, settingsBase_, *onDisk);
    if (saveSettingsGladwick(settingsPath(), settings_, window_->geometryForSettings()))
        settingsBase_ = settings_;
}

void GladwickApp::handleCommand(const QByteArray &command,
                                const std::function<void(const QByteArray &)> &reply)
{
    if (command == "raise" && window_ && !ended_) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->show();
        window_->raise();
        window_->activateWindow();
        reply(QByteArrayLiteral("ok\n"));
        return;
    }
    if ((command == "sync" || command == "sync allow-mass-removal") && window_ && !ended_) {
        sync_->syncForCommandLine(command.endsWith("allow-mass-removal"), reply);
        return;
    }
    reply(QByteArrayLiteral("unknown\n"));
}

void GladwickApp::closePath()
{
    if (ended_)
        return;
    sync_->closeBegins();
    if (!writeList() && !saveOrRescueAtClose())
        return;
    if (!writeSettings())
        return;
    sync_->closeEnds();
    window_->closeForGood();
    endProgram();
}

void GladwickApp::dispatch(MainWindow::Command command)
{
    switch (command) {
    case MainWindow::Command::NewEntry:
        newEntry();
        break;
    case MainWindow::Command::EditEntry:
        editEntry();
        break;
    case MainWindow::Command::DeleteEntry:
        deleteSelectedEntry();
        break;
    case MainWindow::Command::DeleteAllEntries:
        deleteAllEntries();
        break;
    case MainWindow::Command::ChooseColour:
        chooseColour();
        break;
    case MainWindow::Command::About:
        showAbout();
        break;
    case MainWindow::Command::ToggleSound:
        toggleSound();
        break;
    case MainWindow::Command::ToggleUpdateCheck:
        toggleUpdateCheck();
        break;
    case MainWindow::Command::ChooseSoundFile:
        chooseSoundFile();
        break;
    case MainWindow::Command::CheckForNewVersion:
        launchVersionChecker(false);
        break;
    case MainWindow::Command::Help:
        openHelp();
        break;
    case MainWindow::Command::GiftSearch:
        giftSearch();
        break;
    case MainWindow::Command::ImportContacts:
        importContacts();
        break;
    case MainWindow::Command::ExportCalendar:
        exportCalendar();
        break;
    case MainWindow::Command::ExportContacts:
        exportContacts();
        break;
    case MainWindow::Command::ExportTable:
        exportTable();
        break;
    case MainWindow::Command::PrintCalendar:
        printCalendar();
        break;
    case MainWindow::Command::AddressBookSync:
        syncAddressBook();
        break;
    case MainWindow::Command::RestoreBackup:
        restoreBackup();
        break;
    case MainWindow::Command::ToggleBelatedReminders:
        toggleBelatedReminders();
        break;
    case MainWindow::Command::ShowTodaysReminders:
        showTodaysReminders();
        break;
    case MainWindow::Command::Undo:
        undo();
        break;
    }
}

void GladwickApp::showEntryDetailsFor(int tab)
{
    window_->showSelectedEntry(tab);
}

void GladwickApp::newEntry()
{
    const int before = list_.entryCount();
    if (!openEntryEditor(*window_, list_, true, language_, settings_, fonts_, *options_.desktop,
                         options_.clock))
        return;
    if (list_.entryCount() > before)
        originsInsert(list_.entryCount() - 1);
    listChanged();
}

void GladwickApp::editEntry()
{
    EditorResult stored;
    if (!openEntryEditor(*window_, list_, false, language_, settings_, fonts_, *options_.desktop,
                         options_.clock, &stored))
        return;
    if (!stored.replaced) {
        // The entry was gone when the editor saved: the input is a new entry.
        originsInsert(stored.index);
    } else if (const BirthdayEntry &now = list_.entries[static_cast<std::size_t>(stored.index)];
               !sameIdentity(*stored.replaced, now)) {
        // A changed entry keeps its place and so its origin; a rename or a new
        // date carries its address-book card along.
        BirthdayList before = list_;
        before.entries[static_cast<std::size_t>(stored.index)] = *stored.replaced;
        sync_->record([before = std::move(before), index = stored.index, now](sync::SyncState &state) {
            sync::recordEdit(state, before, index, now);
        });
    }
    listChanged();
}

void GladwickApp::deleteSelectedEntry()
{
    const std::optional<int> row = window_->commandRow();
    if (!row)
        return;
    if (const std::optional<int> index = window_->entryOfRow(*row)) {
        sync_->record([before = list_, index = *index](sync::SyncState &state) {
            sync::recordDeletion(state, before, index);
        });
        pushUndo({{{*index, list_.entries[static_cast<std::size_t>(*index)]}}});
        deleteEntry(list_, *index);
        originsErase(*index);
    }
    window_->refillVisibleList();
    window_->selectRowAfterDelete(*row);
    listChanged();
}

bool GladwickApp::backupBeforeChange(QWidget *parent)
{
    if (makeBackup(listPath(), BackupKind::BeforeChange, localTimeNow()).status != BackupStatus::Failed)
        return true;
    options_.desktop->errorBeep();
    return options_.desktop->askYesNo(parent, text(Text::ErrorTitle), text(Text::BackupNotWrittenQuestion));
}

void GladwickApp::deleteAllEntries()
{
    // Everyone at once: the file as it was is kept first (an empty list needs no copy).
    if (list_.entryCount() > 0 && !backupBeforeChange(window_.get()))
        return;
    sync_->record([before = list_](sync::SyncState &state) { sync::recordDeleteAll(state, before); });
    const bool hadEntries = list_.entryCount() > 0;
    if (hadEntries) {
        UndoStep step;
        for (int i = 0; i < list_.entryCount(); ++i)
            step.removed.emplace_back(i, list_.entries[static_cast<std::size_t>(i)]);
        pushUndo(std::move(step));
    }
    clearList(list_);
    originsReset();
    window_->refillVisibleList();
    window_->showEntry(std::nullopt);
    listChanged();
}

void GladwickApp::chooseColour()
{
    const auto chosen =
        options_.desktop->chooseColour(window_.get(), colourFromSetting(settings_[Settings::ThemeColour]));
    if (!chosen)
        return;
    settings_[Settings::ThemeColour] = colourToSetting(*chosen);
    window_->setThemeColour(*chosen);
    writeSettings();
}

void GladwickApp::setLeadTime(int index)
{
    settings_[Settings::LeadTimeIndex] = std::to_string(index);
    window_->updateLeadTimeChecks();
    writeSettings();
}

void GladwickApp::toggleSound()
{
    const bool on = !window_->soundAction()->isChecked();
    window_->soundAction()->setChecked(on);
    settings_[Settings::SoundOn] = on ? "1" : "0";
    writeSettings();
}

void GladwickApp::toggleUpdateCheck()
{
    const bool on = !window_->updateCheckAction()->isChecked();
    window_->updateCheckAction()->setChecked(on);
    settings_[Settings::UpdateCheckMode] = on ? "1" : "2";
    writeSettings();
}

void GladwickApp::chooseSoundFile()
{
    const QString filters =
        text(Text::SoundFilterPrefix) +
        QStringLiteral("(*.wav,*.ogg,*.flac)|*.wav;*.ogg;*.flac|Microsoft wav (*.wav)|*.wav|"
                       "Ogg Vorbis (*.ogg)|*.ogg|FLAC(*.flac)|*.flac");
    const QString path =
        options_.desktop->chooseOpenFile(window_.get(), text(Text::SoundChooserTitle), filters);
    if (path.isEmpty())
        return;
    const std::string chosen = pathBytes(path);
    // The settings file has no escaping: a line break anywhere in the path would break it.
    const bool storable = std::none_of(chosen.begin(), chosen.end(),
                                       [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    if (storable && isValidFileName(splitPath(chosen).file)) {
        settings_[Settings::SoundFile] = chosen;
    } else {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::SoundFileNameInvalid));
    }
}

void GladwickApp::launchVersionChecker(bool automatic)
{
    const std::string checkerFolder = DataLayout::ofProgramFolder(options_.programFolder).checkerFolder();
    const std::string &wanted = settings_[Settings::LanguageName];
    const std::vector<std::string> languages = listLanguages(checkerFolder + "language");
    const bool offered = std::find(languages.begin(), languages.end(), wanted) != languages.end();
    const std::string languageName = offered ? wanted : std::string("English");
    options_.desktop->startProgram(
        pathText(checkerFolder + "Corv Revscout"),
        {automatic ? QStringLiteral("1") : QStringLiteral("0"), toQt(languageName)}, pathText(checkerFolder));
}

void GladwickApp::openHelp()
{
    const QString site = QStringLiteral(GLADWICK_HELP_SITE);
    if (!site.isEmpty()) {
        options_.desktop->openAddress(site + QStringLiteral("/help-introduction.html"));
        return;
    }
    options_.desktop->openHelpPage(helpPagePath(options_.programFolder, settings_[Settings::LanguageName]));
}

void GladwickApp::showAbout()
{
    AboutWindow about(language_, colourFromSetting(settings_[Settings::ThemeColour]), fonts_, window_.get());
    window_->holdForSecondaryWindow(true);
    about.setEnabled(true); // disabling a window disables the windows it owns as well
    const bool openSite = about.exec() == AboutWindow::OpenWebsite;
    window_->holdForSecondaryWindow(false);
    if (openSite)
        options_.desktop->openAddress(QStringLiteral(GLADWICK_WEBSITE));
}

void GladwickApp::switchLanguage(const QString &name)
{
    settings_[Settings::LanguageName] = name.toStdString();
    if (!writeSettings())
        return;
    if (!options_.desktop->askYesNo(
            window_.get(), QStringLiteral("WARNING"),
            QStringLiteral(
                "Gladwick has to be restarted to change the language. Do you wan't to restart, now?")))
        return;
    sync_->waitForRunning();
    if (!writeList()) {
        fatalText(Text::ListNotWritten);
        return;
    }
    // The new instance must find the lock free at once.
    if (options_.instance)
        options_.instance->release();
    options_.desktop->startProgram(pathText(options_.programFolder + "Gladwick"), {},
                                   pathText(options_.programFolder));
    endProgram();
}

void GladwickApp::giftSearch()
{
    const QString keywords = toQt(giftKeywords(window_->shownGiftIdeas(), list_));
    options_.desktop->openAddress(giftSearchAddress(keywords));
}

void GladwickApp::openProfileLink(int k)
{
    if (k < 1 || k > 3)
        return;
    const std::string &link = window_->shownLink(k);
    // Only a web page: a link to a file or a program does nothing.
    if (const std::optional<QUrl> address = browserAddress(toQt(link)))
        options_.desktop->openAddress(address->toString(QUrl::FullyEncoded));
}

void GladwickApp::importContacts()
{
    const QString chosen =
        options_.desktop->chooseOpenFile(window_.get(), text(Text::ImportOpenTitle),
                                         text(Text::ImportFileFilter) + QStringLiteral("|*.vcf;*.vcard|") +
                                             text(Text::AllFilesFilter) + QStringLiteral("|*"));
    if (chosen.isEmpty())
        return;
    const ContactFile file = readContactFile(pathBytes(chosen));
    if (file.error) {
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(*file.error));
        return;
    }
    const vcard::ImportPlan plan = planImport(file.parsed, list_, options_.clock());
    if (plan.rows.empty()) {
        options_.desktop->message(window_.get(), text(Text::ImportPreviewTitle),
                                  text(Text::ImportNoBirthdays));
        return;
    }
    std::vector<int> rows;
    {
        ImportPreview preview(window_.get(), language_, plan);
        if (preview.exec() != QDialog::Accepted)
            return;
        rows = vcard::rowsToImport(plan, preview.ticked(), BirthdayList::capacity - list_.entryCount());
    }
    if (rows.empty() || !backupBeforeChange(window_.get()))
        return;
    const ImportOutcome outcome = applyImport(list_, plan, rows, listPath());
    window_->setCurrentTab(0);
    window_->fillAllList();
    listChanged();
    options_.desktop->message(window_.get(), text(Text::ImportPreviewTitle),
                              importDoneText(language_, outcome));
}

void GladwickApp::exportCalendar()
{
    const QString chosen =
        chooseExportFile(Text::ExportSaveTitle, Text::ExportFileFilter, "ics", "Birthdays");
    if (chosen.isEmpty())
        return;
    const CalendarExport result = exportCalendarFile(pathBytes(chosen), list_, language_,
                                                     leadTimeDays(settings_[Settings::LeadTimeIndex]));
    if (!result.written)
        options_.desktop->errorBeep();
    options_.desktop->message(window_.get(),
                              result.written ? text(Text::ExportSaveTitle) : text(Text::ErrorTitle),
                              exportDoneText(language_, result, chosen));
}

void GladwickApp::exportContacts()
{
    const QString chosen =
        chooseExportFile(Text::ExportContactsTitle, Text::ImportFileFilter, "vcf", "Contacts");
    if (!chosen.isEmpty())
        tellExport(Text::ExportContactsTitle, exportContactsFile(pathBytes(chosen), list_), chosen);
}

void GladwickApp::exportTable()
{
    const QString chosen =
        chooseExportFile(Text::ExportTableTitle, Text::TableFileFilter, "csv", "Birthdays");
    if (!chosen.isEmpty())
        tellExport(Text::ExportTableTitle, exportTableFile(pathBytes(chosen), list_, language_), chosen);
}

QString GladwickApp::chooseExportFile(Text title, Text filter, const char *suffix, const char *suggested)
{
    const QString pattern = QStringLiteral("*.") + QLatin1String(suffix);
    return options_.desktop->chooseSaveFile(window_.get(), text(title),
                                            {text(filter) + QStringLiteral(" (") + pattern + u')',
                                             text(Text::AllFilesFilter) + QStringLiteral(" (*)")},
                                            QLatin1String(suggested) + u'.' + QLatin1String(suffix));
}

void GladwickApp::tellExport(Text title, const FileExport &result, const QString &path, Text done)
{
    if (!result.status.ok())
        options_.desktop->errorBeep();
    options_.desktop->message(window_.get(), text(result.status.ok() ? title : Text::ErrorTitle),
                              fileExportText(language_, result, path, done));
}

void GladwickApp::printCalendar()
{
    PrintLayout layout = PrintLayout::Calendar;
    PrintWindow::Choice choice = PrintWindow::Choice::Print;
    {
        PrintWindow window(window_.get(), language_);
        if (window.exec() != QDialog::Accepted)
            return;
        layout = window.layout();
        choice = window.choice();
    }
    QString pdfFile;
    if (choice == PrintWindow::Choice::SavePdf) {
        pdfFile = chooseExportFile(Text::PrintWindowTitle, Text::PdfFileFilter, "pdf", "Birthdays");
        if (pdfFile.isEmpty())
            return;
    }
    const PrintJob job = printJob(list_, layout, language_, settings_[Settings::LanguageName],
                                  colourFromSetting(settings_[Settings::ThemeColour]), options_.clock());
    if (choice == PrintWindow::Choice::SavePdf) {
        tellExport(Text::PrintWindowTitle, exportPdfFile(pathBytes(pdfFile), job, localePaperSize()), pdfFile,
                   Text::PdfWritten);
        return;
    }
    PrintRequest request;
    request.title = text(Text::PrintWindowTitle);
    request.setUp = [](QPagedPaintDevice &printer, const QPageSize &printersPaper) {
        setUpPages(printer, printersPaper.isValid() ? printPaperFor(printersPaper) : localePaperSize());
    };
    request.paint = [&job](QPagedPaintDevice &printer) { return paintPages(printer, job); };
    if (options_.desktop->print(window_.get(), request) == PrintOutcome::Failed) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::PrintFailed));
    }
}

void GladwickApp::originsInsert(int at)
{
    const std::size_t place = std::min(static_cast<std::size_t>(std::max(at, 0)), origins_.size());
    origins_.insert(origins_.begin() + static_cast<std::ptrdiff_t>(place), std::nullopt);
    sync_->entryInserted(at);
}

void GladwickApp::originsErase(int at)
{
    if (at >= 0 && at < static_cast<int>(origins_.size()))
        origins_.erase(origins_.begin() + at);
    sync_->entryErased(at);
}

void GladwickApp::originsReset()
{
    origins_.assign(list_.entries.size(), std::nullopt);
    sync_->entriesReplaced(list_.entries.size());
}

void GladwickApp::syncAddressBook(int passwordFault)
{
    sync_->openWindow(passwordFault);
}

bool GladwickApp::startSync(bool allowMassRemoval)
{
    return sync_->start(allowMassRemoval);
}

bool GladwickApp::syncRunning() const
{
    return sync_->running();
}

std::optional<std::string> GladwickApp::chooseBackup(QWidget *parent)
{
    // Before the main window exists the list could not be read: there is nothing to compare with.
    const bool running = window_ && parent == window_.get();
    RestoreWindow chooser(language_, listBackups(listPath()), running ? &list_ : nullptr, parent);
    if (running) {
        window_->setEnabled(false);
        chooser.setEnabled(true); // disabling a window disables the windows it owns as well
    }
    const bool accepted = chooser.exec() == QDialog::Accepted;
    if (window_)
        window_->setEnabled(true);
    return accepted ? chooser.chosen() : std::nullopt;
}

std::optional<std::string> GladwickApp::readBackupForRestore(const std::string &backup)
{
    Loaded<std::string> bytes = readFileBytes(backup);
    const Loaded<BirthdayList> restored = bytes ? parseList(*bytes) : Loaded<BirthdayList>(bytes.status);
    if (!restored) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::BackupNotRead));
        return std::nullopt;
    }
    // One click must not replace the list: how many go and come is asked first.
    const QString question =
        window_ ? text(Text::RestoreQuestion).arg(list_.entryCount()).arg(restored->entryCount())
                : text(Text::RestoreAtStartQuestion).arg(restored->entryCount());
    if (!options_.desktop->askYesNo(window_.get(), text(Text::RestoreWindowTitle), question))
        return std::nullopt;
    // The list as it is now stays as a backup of its own.
    if (!backupBeforeChange(window_.get()))
        return std::nullopt;
    return std::move(*bytes);
}

void GladwickApp::restoreBackup()
{
    if (ended_)
        return;
    const std::optional<std::string> chosen = chooseBackup(window_.get());
    if (!chosen)
        return;
    if (const std::optional<std::string> bytes = readBackupForRestore(*chosen))
        takeRestoredList(*bytes);
}

void GladwickApp::takeRestoredList(const std::string &bytes)
{
    BirthdayList restored = *parseList(bytes);
    const int count = restored.entryCount();
    list_ = std::move(restored);
    // Every entry is the restore's own: none stands for an entry read before.
    originsReset();
    undoSteps_.clear();
    updateUndoAction();
    listChanged();
    window_->refillVisibleList();
    window_->showEntry(window_->selectedEntryIndex());
    options_.desktop->message(window_.get(), toQt(language_.text(Text::RestoreWindowTitle)),
                              toQt(language_.counted(Text::BackupRestored, count)).arg(count));
}

void GladwickApp::offerRestoreAtStart()
{
    const std::vector<BackupInfo> backups = listBackups(listPath());
    const bool readable = std::any_of(backups.begin(), backups.end(),
                                      [](const BackupInfo &b) { return b.entryCount.has_value(); });
    if (!readable ||
        !options_.desktop->askYesNo(nullptr, text(Text::RestoreWindowTitle), text(Text::RestoreOffer)))
        return;
    const std::optional<std::string> chosen = chooseBackup(nullptr);
    if (!chosen)
        return;
    const std::optional<std::string> bytes = readBackupForRestore(*chosen);
    if (!bytes)
        return;
    if (!writeFileAtomically(listPath(), *bytes)) {
        options_.desktop->errorBeep();
        options_.desktop->message(nullptr, text(Text::ErrorTitle), text(Text::ListNotWritten));
        return;
    }
    const int people = parseList(*bytes)->entryCount();
    options_.desktop->message(nullptr, text(Text::RestoreWindowTitle),
                              toQt(language_.counted(Text::BackupRestored, people)).arg(people));
}

void GladwickApp::toggleBelatedReminders()
{
    QAction *action = window_->commandAction(MainWindow::Command::ToggleBelatedReminders);
    const bool on = !action->isChecked();
    // gladwick.conf holds only what config.txt has no line for: a failed write is told, and the
    // program goes on.
    if (!AppConfig::ofProfile(profile_).setBelatedReminders(on)) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::SettingsNotWritten));
        return;
    }
    action->setChecked(on);
}

void GladwickApp::turnDay()
{
    if (!window_ || ended_)
        return;
    // An editor or a message keeps its window as it is; the lists turn when
    // it has closed and the main window has the focus again.
    dayTurnPending_ = otherWindowOpen();
    if (!dayTurnPending_)
        window_->turnDay();
}

void GladwickApp::showTodaysReminders()
{
    // Reminder reads the list as written after the last change; a run that
    // would show nothing would look like a menu item that does nothing.
    const ReminderPlan plan =
        planReminderPass(list_, leadTimeDays(settings_[Settings::LeadTimeIndex]),
                         belatedSince(readReminderConfig(profile_.appConfigFile())), options_.clock());
    if (!plan.showsWindow) {
        options_.desktop->message(window_.get(), text(Text::ShowRemindersAction), text(Text::NoRemindersNow));
        return;
    }
    const DataLayout data = DataLayout::ofProgramFolder(options_.programFolder);
    if (!options_.desktop->startProgram(pathText(data.reminderProgram()), {QStringLiteral("--now")},
                                        pathText(data.folder))) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::ReminderNotStarted));
    }
}

void GladwickApp::pushUndo(UndoStep step)
{
    if (undoSteps_.size() >= undoDepth)
        undoSteps_.erase(undoSteps_.begin());
    undoSteps_.push_back(std::move(step));
    updateUndoAction();
}

void GladwickApp::updateUndoAction()
{
    if (!window_)
        return;
    window_->commandAction(MainWindow::Command::Undo)->setEnabled(!undoSteps_.empty());
}

void GladwickApp::undo()
{
    if (ended_ || undoSteps_.empty())
        return;
    const UndoStep &step = undoSteps_.back();
    if (list_.entryCount() + static_cast<int>(step.removed.size()) > BirthdayList::capacity) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::ListFull));
        return;
    }
    // Back at their old places, the lowest first, so each lands where it was.
    std::optional<int> firstRestored;
    for (const auto &[index, entry] : step.removed) {
        const int at = std::min(index, list_.entryCount());
        if (!firstRestored)
            firstRestored = at;
        list_.entries.insert(list_.entries.begin() + at, entry);
        sync_->record([entry](sync::SyncState &state) { sync::recordRestore(state, entry); });
        originsInsert(at);
    }
    undoSteps_.pop_back();
    updateUndoAction();
    listChanged();

    // The restored row (the first of several) selected and shown, on the All tab
    // when the tab on screen does not list it.
    window_->refillVisibleList();
    if (firstRestored)
        window_->selectEntry(*firstRestored);
}

void GladwickApp::registerAutostart()
{
    // At logon, and once a day for sessions that are never logged out.
    const QString reminder = pathText(DataLayout::ofProgramFolder(options_.programFolder).reminderProgram());
    if (!registerAutostartEntry(reminder) || !registerDailyRun(reminder, *options_.desktop)) {
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::AutostartFailed));
        return;
    }
    settings_[Settings::AutostartDone] = "1";
    writeSettings();
}

} // namespace gw
