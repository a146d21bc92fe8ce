#include "gladwick/app.h"

#include "core/backups.h"
#include "core/duerule.h"
#include "core/entryidentity.h"
#include "core/files.h"
#include "core/giftkeywords.h"
#include "core/languagecodes.h"
#include "core/languagefiles.h"
#include "core/migration.h"
#include "core/textrules.h"
#include "desktop/appconfig.h"
#include "desktop/autostart.h"
#include "desktop/buildsettings.h"
#include "desktop/builtinpictures.h"
#include "desktop/colours.h"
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
#include "gladwick/restorewindow.h"
#include "gladwick/syncwindow.h"
#include "platform/qttranslations.h"
#include "sync/syncstate.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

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
}

GladwickApp::~GladwickApp()
{
    if (hover_)
        hover_->stop();
    // A run still going is stopped; its end no longer reaches this object.
    if (sync_) {
        QObject::disconnect(sync_.get(), nullptr, this, nullptr);
        sync_.reset();
    }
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
    const std::string &program = options_.programFolder;
    const DataLayout data = DataLayout::ofProgramFolder(program);
    DesktopServices &desktop = *options_.desktop;

    traceFirstPaint();
    startupStep("start");
    // The window's pictures decoded, the default one scaled to its square,
    // while the rest of the start-up runs.
    preparePictures(pathText(data.defaultPicture()));
    startPaintThreads();
    // Windows always has %APPDATA%; a new Linux account may not have ~/.config yet.
    QDir().mkpath(settingsBaseFolder());
    if (!ensureFolders(pathBytes(settingsBaseFolder())))
        return false;
    // Without a documents folder the list folders sit below the program folder.
    profile_ = resolveProfile(program);
    if (!ensureFolders(profile_.listBase))
        return false;
    // Temporaries of writers that died (a crash, a power cut) go before anything is written.
    removeStaleTemporaries(settingsPath());
    removeStaleTemporaries(listPath());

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
    desktop.openFailed = [self = QPointer<GladwickApp>(this)](const QString &address) {
        if (self)
            self->options_.desktop->message(self->window_.get(), self->text(Text::ErrorTitle),
                                            self->text(Text::AddressNotOpened) + QStringLiteral("\n\n") +
                                                address);
    };

    const auto ask = [&desktop](const std::string &title, const std::string &question) {
        return desktop.askYesNo(nullptr, toQt(title), toQt(question));
    };
    const Status migration =
        migrateOldList(profile_.documents, profile_.listFileFolder(), data.defaultList(), language_, ask);
    if (!migration.ok()) {
        // Shipped files are named as the program names them: relative to its folder.
        std::string source = migration.detail;
        if (source.rfind(program, 0) == 0)
            source.erase(0, program.size());
        fatal(QStringLiteral("ERROR"),
              QStringLiteral("Couldn't copy: '") + pathText(source) +
                  QStringLiteral("' to the directory: '") +
                  pathText(migrationTarget(profile_.listFileFolder())),
              false);
        return false;
    }

    startupStep("settings, language and migration read");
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

    startupStep("list read");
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

    startupStep("fonts made");
    window_ = std::make_unique<MainWindow>(language_, settings_, list_, fonts_, options_.clock, program);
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

    connect(window_.get(), &MainWindow::commandRequested, this, &GladwickApp::dispatch);
    window_->commandAction(MainWindow::Command::ToggleBelatedReminders)
        ->setChecked(AppConfig::ofProfile(profile_).belatedReminders());
    connect(window_.get(), &MainWindow::leadTimeChosen, this, &GladwickApp::setLeadTime);
    connect(window_.get(), &MainWindow::languageChosen, this, &GladwickApp::switchLanguage);
    connect(window_.get(), &MainWindow::profileLinkActivated, this, &GladwickApp::openProfileLink);
    connect(window_.get(), &MainWindow::listClicked, this, &GladwickApp::showEntryDetailsFor);
    connect(window_.get(), &MainWindow::closeRequested, this, &GladwickApp::closePath);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &GladwickApp::commitSession);
    updateUndoAction();
    if (options_.instance)
        options_.instance->setHandler([this](const QByteArray &command, const SingleInstance::Reply &reply) {
            handleCommand(command, reply);
        });

    options_.pacing.pause(20);
    const int hintWidth = language_.number(Text::GiftHintWidth);
    MainWindow *window = window_.get();
    hover_ = std::make_unique<HoverHighlight>(
        [window, hintWidth](QPoint pos) {
            return hoverInside(pos, window->innerWidth(), window->innerHeight(), hintWidth);
        },
        QColor(50, 140, 50), QColor(0, 0, 0));
    hover_->watch(window_->clientArea(), window_->giftHint());
    hover_->start();

    if (readNumber(settings_[Settings::AutostartDone]) == 0) {
        registerAutostart();
        if (ended_)
            return false;
    }
    if (readNumber(settings_[Settings::UpdateCheckMode]) == 0) {
        completeFirstStart(settings_, program, ask, language_.text(Text::UpdateQuestionTitle),
                           language_.text(Text::UpdateQuestionText));
        if (!writeSettings())
            return false;
    }
    if (readNumber(settings_[Settings::UpdateCheckMode]) == 1) {
        window_->updateCheckAction()->setChecked(true);
        launchVersionChecker(true);
    }

    window_->setCurrentTab(0);
    window_->fillAllList();
    startupStep("All list filled");
    if (AppConfig::ofProfile(profile_).autoSync()) {
        // After the window shows, in the background: the window stays usable.
        QTimer::singleShot(0, this, [this] { startSync(); });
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
    if (syncRunning())
        return true;
    const std::string path = listPath();
    // The first write of a day keeps the day's first state.
    makeBackup(path, BackupKind::Daily, localTimeNow());

    BirthdayList merged = list_;
    std::vector<BirthdayEntry> leftOut;
    if (const Loaded<BirthdayList> onDisk = loadList(path)) {
        // A file this program did not write, after a sync started: the sync's pulled list.
        const bool pulled = syncBase_ && !(*onDisk == *onDisk_);
        ListMerge merge = pulled ? mergeListsByField(syncBase_->list, *onDisk, list_, syncBase_->origins)
                                 : mergeLists(*base_, *onDisk, list_, origins_);
        merged = std::move(merge.list);
        leftOut = std::move(merge.leftOut);
    }
    if (!leftOut.empty()) {
        // The file as it is holds the people who do not fit: it stays as a backup.
        makeBackup(path, BackupKind::BeforeChange, localTimeNow());
    }
    if (!saveList(path, merged))
        return false;
    onDisk_ = std::make_shared<const BirthdayList>(merged);
    if (!syncRunning())
        syncBase_.reset();
    // An open editor holds an index into the list (the session's end may
    // write meanwhile): the merge is taken in once no modal window is open.
    // Until then the old base stays, and the next merge starts from it.
    if (!otherWindowOpen()) {
        base_ = onDisk_;
        origins_ = identityOrigins(merged);
        if (!(merged == list_)) {
            list_ = std::move(merged);
            if (syncBase_)
                syncBase_->origins = matchEntries(list_, syncBase_->list);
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
    // The sync window holds nothing of the list: the list may change under it.
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != syncWindow_;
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

void GladwickApp::endBySignal()
{
    if (ended_ || !inMainLoop_)
        return;
    closePath();
    if (!ended_)
        endProgram();
}

void GladwickApp::commitSession()
{
    if (ended_ || !window_)
        return;
    waitForRunningSync(syncWaitLimitMs);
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
        // gladwick --sync while this window runs: this instance syncs and reports.
        if (!syncRunning() && !startSync(command.endsWith("allow-mass-removal"))) {
            reply(QByteArrayLiteral(
                "failed\t0\tno address book is set up: open Address book sync in the first menu\n"));
            return;
        }
        syncReplies_.push_back(reply);
        return;
    }
    reply(QByteArrayLiteral("unknown\n"));
}

void GladwickApp::closePath()
{
    if (ended_)
        return;
    closing_ = true;
    QElapsedTimer clock;
    clock.start();
    waitForRunningSync(syncWaitLimitMs);
    if (!writeList()) {
        fatalText(Text::ListNotWritten);
        return;
    }
    if (!writeSettings())
        return;
    // Records held back by a sync this program did not start: its end is
    // waited for as long as the close allows.
    recordsAfterSync(syncWaitLimitMs - clock.elapsed());
    syncAtClose(syncWaitLimitMs - clock.elapsed());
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
    case MainWindow::Command::AddressBookSync:
        syncAddressBook();
        break;
    case MainWindow::Command::RestoreBackup:
        restoreBackup();
        break;
    case MainWindow::Command::ToggleBelatedReminders:
        toggleBelatedReminders();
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
        recordForSync([before = std::move(before), index = stored.index, now](sync::SyncState &state) {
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
        recordForSync([before = list_, index = *index](sync::SyncState &state) {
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

void GladwickApp::deleteAllEntries()
{
    recordForSync([before = list_](sync::SyncState &state) { sync::recordDeleteAll(state, before); });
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
    // Everyone at once: the file as it was is kept first (an empty list needs no copy).
    if (hadEntries)
        makeBackup(listPath(), BackupKind::BeforeChange, localTimeNow());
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
    waitForRunningSync(syncWaitLimitMs);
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
    if (rows.empty())
        return;

    makeBackup(listPath(), BackupKind::BeforeChange, localTimeNow());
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
        options_.desktop->chooseSaveFile(window_.get(), text(Text::ExportSaveTitle),
                                         {text(Text::ExportFileFilter) + QStringLiteral(" (*.ics)"),
                                          text(Text::AllFilesFilter) + QStringLiteral(" (*)")},
                                         QStringLiteral("Birthdays.ics"));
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

void GladwickApp::originsInsert(int at)
{
    const auto insert = [at](EntryOrigins &origins) {
        const std::size_t place = std::min(static_cast<std::size_t>(std::max(at, 0)), origins.size());
        origins.insert(origins.begin() + static_cast<std::ptrdiff_t>(place), std::nullopt);
    };
    insert(origins_);
    if (syncBase_)
        insert(syncBase_->origins);
}

void GladwickApp::originsErase(int at)
{
    const auto erase = [at](EntryOrigins &origins) {
        if (at >= 0 && at < static_cast<int>(origins.size()))
            origins.erase(origins.begin() + at);
    };
    erase(origins_);
    if (syncBase_)
        erase(syncBase_->origins);
}

void GladwickApp::originsReset()
{
    origins_.assign(list_.entries.size(), std::nullopt);
    if (syncBase_)
        syncBase_->origins.assign(list_.entries.size(), std::nullopt);
}

void GladwickApp::recordForSync(std::function<void(sync::SyncState &)> change)
{
    // gladwick-sync writes its state at its end: what is recorded meanwhile waits for that.
    if (syncRecords_) {
        syncRecords_->push_back(std::move(change));
        return;
    }
    // Only a profile that has synced keeps a sync state.
    if (!QFile::exists(pathText(syncStatePath())))
        return;
    syncRecords_.emplace();
    syncRecords_->push_back(std::move(change));
    recordsAfterSync();
}

void GladwickApp::recordsAfterSync(qint64 waitMs)
{
    if (!syncRecords_)
        return;
    const std::string path = syncStatePath();
    if (!syncRecords_->empty() && QFile::exists(pathText(path))) {
        // A sync this program did not start (gladwick --sync from a timer)
        // writes its state at its end too: the records wait until it is done.
        const sync::SyncStateLock lock(path, static_cast<int>(std::max<qint64>(waitMs, 0)));
        if (lock.busy()) {
            if (!ended_ && !std::exchange(recordsRetryPending_, true)) {
                QTimer::singleShot(500, this, [this] {
                    recordsRetryPending_ = false;
                    if (!ended_ && !syncRunning()) // else its end (or the close) lays them
                        recordsAfterSync();
                });
            }
            return;
        }
        sync::SyncState state = sync::loadSyncState(path);
        for (const auto &change : *syncRecords_)
            change(state);
        sync::saveSyncState(path, state);
    }
    syncRecords_.reset();
}

std::string GladwickApp::syncStatePath() const
{
    return profile_.settingsFolder() + "/" + std::string(sync::syncStateFileName);
}

QString GladwickApp::syncProgram() const
{
    return pathText(DataLayout::ofProgramFolder(options_.programFolder).folder + "/gladwick-sync");
}

bool GladwickApp::syncRunning() const
{
    return sync_ && sync_->busy();
}

void GladwickApp::syncAddressBook(int passwordFault)
{
    AppConfig config = AppConfig::ofProfile(profile_);
    SyncWindow::Hooks hooks;
    hooks.sessionPassword = &syncPassword_;
    hooks.syncNow = [this](const QString &) { startSync(); };
    SyncWindow window(language_, config, syncProgram(), hooks, window_.get());
    syncWindow_ = &window;
    if (unseenSyncFailure_)
        window.showReport(*unseenSyncFailure_);
    forgetSyncFailure();
    if (syncRunning())
        window.showRunning();
    if (passwordFault != 0)
        window.showPasswordRefused(passwordFault);
    window.exec();
    syncWindow_ = nullptr;
}

bool GladwickApp::startSync(bool allowMassRemoval)
{
    if (ended_ || syncRunning())
        return false;
    const AppConfig config = AppConfig::ofProfile(profile_);
    if (config.syncUrl().isEmpty() || config.syncUser().isEmpty())
        return false;
    // The program reads the list from the file: it gets everything typed so far.
    writeList(true);
    if (!sync_) {
        sync_ = std::make_unique<SyncProcess>(syncProgram());
        connect(sync_.get(), &SyncProcess::finished, this,
                [this](int exitCode, const QByteArray &output, const QByteArray &) {
                    syncFinished(parseSyncReport(output, exitCode));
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
    if (!syncPassword_.isEmpty())
        arguments << QStringLiteral("--password-stdin");
    // What the program reads: the file as this program just wrote it.
    syncBase_ = SyncBase{*onDisk_, matchEntries(list_, *onDisk_)};
    if (!syncRecords_) // else records still wait for another sync's end
        syncRecords_.emplace();
    if (!sync_->start(arguments, syncPassword_)) {
        syncBase_.reset();
        recordsAfterSync();
        setupRun_ = false;
        return false;
    }
    if (syncWindow_)
        syncWindow_->showRunning();
    forgetSyncFailure();
    setTitleNote(Text::SyncTitleRunning);
    return true;
}

void GladwickApp::syncFinished(const SyncReport &report)
{
    setTitleNote(std::nullopt);
    recordsAfterSync();
    if (ended_)
        return;
    // Whatever the report says, the program may have written its pulled list:
    // the file gets what was typed meanwhile back at once (the list on screen
    // takes the pull in when no other window is open).
    writeList(true);
    if (std::exchange(setupRun_, false) && report.kind == SyncReport::Kind::Failed &&
        report.detail.startsWith(QLatin1String("the sync program"))) {
        // A --setup run that found or made the book writes no report: the sync itself follows.
        const AppConfig config = AppConfig::ofProfile(profile_);
        if (!config.syncBook().isEmpty() && !closing_) {
            startSync();
            return;
        }
    }
    if (!syncReplies_.empty()) {
        // A command-line request: answered with the report; a mass removal is not asked here.
        const QByteArray line = formatSyncReport(report);
        for (const auto &reply : std::exchange(syncReplies_, {}))
            reply(line);
        if (report.kind == SyncReport::Kind::Done)
            applySyncWhenFree(report);
        if (syncWindow_)
            syncWindow_->showReport(report);
        return;
    }
    if (report.kind == SyncReport::Kind::Confirm) {
        if (closing_)
            return; // nothing removed unasked; the next sync asks
        if (syncWindow_)
            syncWindow_->showReport(report);
        if (options_.desktop->askYesNo(syncWindow_ ? static_cast<QWidget *>(syncWindow_) : window_.get(),
                                       text(Text::SyncWindowTitle), describeReport(language_, report)))
            startSync(true);
        return;
    }
    if (passwordRefused(report) && !syncWindow_ && !closing_ && !QApplication::activeModalWidget()) {
        // A background sync: the sync window asks for the password again.
        QTimer::singleShot(0, this, [this, fault = report.errorCode] { syncAddressBook(fault); });
        return;
    }
    if (report.kind == SyncReport::Kind::Done)
        applySyncWhenFree(report);
    if (syncWindow_) {
        syncWindow_->showReport(report);
    } else if ((report.kind == SyncReport::Kind::Failed || report.notPushed > 0) && !closing_ && window_) {
        // Not whole either: changes the server did not take wait for the next sync.
        unseenSyncFailure_ = std::make_unique<SyncReport>(report);
        setTitleNote(Text::SyncTitleFailed);
    }
}

void GladwickApp::forgetSyncFailure()
{
    if (std::exchange(unseenSyncFailure_, nullptr))
        setTitleNote(std::nullopt);
}

void GladwickApp::setTitleNote(std::optional<Text> note)
{
    if (!window_ || (!note && plainTitle_.isEmpty()))
        return;
    if (plainTitle_.isEmpty())
        plainTitle_ = window_->windowTitle();
    window_->setWindowTitle(note ? plainTitle_ + QStringLiteral(" \u2013 ") + text(*note) : plainTitle_);
    if (!note)
        plainTitle_.clear();
}

void GladwickApp::applySyncWhenFree(const SyncReport &report)
{
    // Never under an open editor or About window: it waits until they close.
    if (!closing_ && otherWindowOpen()) {
        QTimer::singleShot(200, this, [this, report] { applySyncWhenFree(report); });
        return;
    }
    // The program wrote the pulled list; the merge keeps what was typed meanwhile.
    writeList(true);
}

void GladwickApp::waitForRunningSync(qint64 ms)
{
    // Its end (inside the wait) merges the pull and writes the list; after
    // the time it is stopped, and the rest is pushed next time.
    if (syncRunning())
        sync_->waitForEnd(static_cast<int>(std::max<qint64>(ms, 0)));
}

void GladwickApp::syncAtClose(qint64 ms)
{
    if (AppConfig::ofProfile(profile_).autoSync() && ms > 0 && startSync())
        waitForRunningSync(ms);
}

std::optional<std::string> GladwickApp::chooseBackup(QWidget *parent)
{
    RestoreWindow chooser(language_, listBackups(listPath()), parent);
    if (window_ && parent == window_.get()) {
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
    if (!bytes || !parseList(*bytes)) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::BackupNotRead));
        return std::nullopt;
    }
    // The list as it is now stays as a backup of its own.
    if (makeBackup(listPath(), BackupKind::BeforeChange, localTimeNow()).status == BackupStatus::Failed) {
        options_.desktop->errorBeep();
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::ListNotWritten));
        return std::nullopt;
    }
    return std::move(*bytes);
}

void GladwickApp::restoreBackup()
{
    if (ended_)
        return;
    const std::optional<std::string> chosen = chooseBackup(window_.get());
    if (!chosen)
        return;
    const std::optional<std::string> bytes = readBackupForRestore(*chosen);
    if (!bytes)
        return;
    BirthdayList restored = *parseList(*bytes);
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
                              text(Text::BackupRestored).arg(count));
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
    options_.desktop->message(nullptr, text(Text::RestoreWindowTitle),
                              text(Text::BackupRestored).arg(parseList(*bytes)->entryCount()));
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
        recordForSync([entry](sync::SyncState &state) { sync::recordRestore(state, entry); });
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
    if (!registerAutostartEntry(
            pathText(DataLayout::ofProgramFolder(options_.programFolder).reminderProgram()))) {
        options_.desktop->message(window_.get(), text(Text::ErrorTitle), text(Text::AutostartFailed));
        return;
    }
    settings_[Settings::AutostartDone] = "1";
    writeSettings();
}

} // namespace gw
