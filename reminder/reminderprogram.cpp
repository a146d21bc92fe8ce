#include "reminder/reminderprogram.h"

#include "core/duerule.h"
#include "core/entrypicture.h"
#include "core/files.h"
#include "core/languagecodes.h"
#include "core/profile.h"
#include "desktop/builtinpictures.h"
#include "desktop/colours.h"
#include "desktop/desktopservices.h"
#include "desktop/endsignals.h"
#include "desktop/fonts.h"
#include "desktop/pictureloader.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "platform/centring.h"
#include "platform/qttranslations.h"

namespace gw {

namespace {

constexpr int pictureSize = 117;

} // namespace

ReminderProgram::ReminderProgram(ReminderSetup setup)
    : setup_(std::move(setup)), hover_(insideReminderGiftArea, QColor(50, 140, 50), QColor(120, 40, 40))
{
    if (!setup_.makeFont)
        setup_.makeFont = createFont;
    look_.language = &language_;
}

ReminderProgram::~ReminderProgram() = default;

int ReminderProgram::run()
{
    if (start()) {
        pass();
        finish();
    }
    hover_.stop();
    window_.reset();
    contact_.reset();
    return 0;
}

void ReminderProgram::fail(const QString &title, const QString &text)
{
    setup_.desktop->errorBeep();
    setup_.desktop->message(nullptr, title, text);
}

void ReminderProgram::failWithText(Text message)
{
    fail(toQt(language_.text(Text::ErrorTitle)), toQt(language_.text(message)));
}

bool ReminderProgram::start()
{
    if (setup_.logonWait)
        setup_.pacing.pause(5000);
    // Temporaries of writers that died go before anything is written.
    removeStaleTemporaries(setup_.settingsPath);
    removeStaleTemporaries(setup_.listPath);

    std::optional<Settings> settings = loadSettings(setup_.settingsPath);
    if (!settings) {
        fail(QStringLiteral("ERROR"), QStringLiteral("COULDNT FIND: ") + pathText(setup_.settingsPath));
        return false;
    }
    settings_ = std::move(*settings);

    const std::string languagePath =
        DataLayout{settings_[Settings::DataFolder]}.languageFile(settings_[Settings::LanguageName]);
    // Only a name inside the language folder, never a path out of it.
    std::optional<LanguageTable> language =
        isPlainFileName(settings_[Settings::LanguageName]) ? loadLanguage(languagePath) : std::nullopt;
    if (!language) {
        fail(QStringLiteral("ERROR"), QStringLiteral("Couldn't find: '") + pathText(languagePath) + u'\'');
        return false;
    }
    language_ = std::move(*language);
    platform::useQtTranslations(toQt(localeOfLanguage(settings_[Settings::LanguageName])));
    setup_.desktop->openFailed = [this](const QString &address) {
        setup_.desktop->message(nullptr, toQt(language_.text(Text::ErrorTitle)),
                                toQt(language_.text(Text::AddressNotOpened)) + QStringLiteral("\n\n") +
                                    address);
    };

    struct FontRequest {
        const char *face;
        int size;
        bool underline;
        Text failure;
        QFont ReminderFonts::*font;
    };
    static constexpr FontRequest fonts[] = {
        {"Arial", 15, true, Text::FontArial15Missing, &ReminderFonts::header},
        {"Arial", 11, false, Text::FontArial11Missing, &ReminderFonts::name},
        {"Arial", 8, false, Text::FontArial8Missing, &ReminderFonts::caption},
        {"Courier New", 42, false, Text::FontCourierNew42Missing, &ReminderFonts::banner},
    };
    for (const FontRequest &request : fonts) {
        std::optional<QFont> font =
            setup_.makeFont(QLatin1String(request.face), request.size, true, request.underline);
        if (!font) {
            failWithText(request.failure);
            return false;
        }
        look_.fonts.*request.font = *font;
    }

    setup_.pacing.pause(50);
    look_.pictures = {
        builtinPicture(BuiltinPicture::Cake),       builtinPicture(BuiltinPicture::MousePointer),
        builtinPicture(BuiltinPicture::GiftBox),    builtinPicture(BuiltinPicture::Facebook),
        builtinPicture(BuiltinPicture::GooglePlus), builtinPicture(BuiltinPicture::Twitter)};
    look_.accent = colourFromSetting(settings_[Settings::ThemeColour]);

    // A list the table cannot hold is as unreadable as a missing one.
    Loaded<BirthdayList> loaded = loadList(setup_.listPath);
    if (!loaded) {
        failWithText(Text::ListUnreadable);
        return false;
    }
    list_ = std::move(*loaded);

    leadTime_ = leadTimeDays(settings_[Settings::LeadTimeIndex]);
    today_ = setup_.clock();
    if (!setup_.appConfigPath.empty())
        lastRun_ = belatedSince(readReminderConfig(setup_.appConfigPath));

    setup_.pacing.pause(20);
    hover_.start();
    return true;
}

void ReminderProgram::setArmed(int i, const char *value)
{
    list_.entries[static_cast<std::size_t>(i)].remindArmed = value;
    changes_.push_back({i, value});
}

void ReminderProgram::stopBySignal()
{
    if (!inPass_)
        return;
    stopping_ = true;
    if (sound_)
        sound_->stopAndRelease();
    if (window_)
        window_->abandonWait();
}

void ReminderProgram::pass()
{
    // From here a signal ends the run with the files written.
    inPass_ = true;
    EndSignals::setArmed(true);
    const CalendarDate &today = today_;
    // Missed birthdays by the flags as read, before this pass re-arms them.
    std::vector<std::pair<int, BelatedBirthday>> belated;
    for (int i = 0; i < list_.entryCount(); ++i) {
        if (const auto missed = belatedBirthday(list_.entries[static_cast<std::size_t>(i)], lastRun_, today))
            belated.emplace_back(i, *missed);
    }
    for (int i = 0; i < list_.entryCount() && !stopping_ && !EndSignals::pending(); ++i) {
        const BirthdayEntry &entry = list_.entries[static_cast<std::size_t>(i)];
        const BirthdayStatus status =
            birthdayStatus(entry.birthDay, entry.birthMonth, entry.birthYear, today);
        setup_.pacing.pause(100);
        switch (dueAction(status.daysLeft, leadTime_, entry.remindOn, entry.remindArmed)) {
        case DueAction::Rearm:
            setArmed(i, "1");
            break;
        case DueAction::None:
            break;
        case DueAction::Remind:
            remind(i, status.daysLeft, status.age);
            break;
        }
    }
    for (const auto &[i, missed] : belated) {
        if (stopping_ || EndSignals::pending())
            break;
        const BirthdayEntry &entry = list_.entries[static_cast<std::size_t>(i)];
        const BirthdayStatus status =
            birthdayStatus(entry.birthDay, entry.birthMonth, entry.birthYear, today);
        remind(i, status.daysLeft, status.age, missed);
    }
}

// The sound output opens when the first reminder window is about to show, so
// that a run with nothing due says nothing about a machine without sound.
void ReminderProgram::openSound()
{
    if (soundTried_)
        return;
    soundTried_ = true;
    if (settings_.number(Settings::SoundOn) != 1)
        return;
    std::unique_ptr<ReminderSound> sound = setup_.makeSound();
    if (sound && sound->initialise()) {
        sound_ = std::move(sound);
    } else {
        // Without sound output the birthdays are still worth showing: say so and go on silently.
        failWithText(Text::SoundOutputFailed);
    }
}

void ReminderProgram::remind(int i, int daysLeft, std::optional<int> age,
                             std::optional<BelatedBirthday> belated)
{
    openSound();
    const bool playing = sound_ && sound_->load(pathText(settings_[Settings::SoundFile]));
    if (playing)
        sound_->playLoop();
    showReminderWindow(i, daysLeft, age, belated);
    if (playing)
        sound_->stopAndRelease();
}

void ReminderProgram::showPictureOf(const BirthdayEntry &entry, ReminderWindow &window)
{
    const DataLayout data{settings_[Settings::DataFolder]};
    const std::string path = entryPictureFile(entry.picturePath, data);
    const std::string missing = data.missingPicture();

    // The window shows the picture of the window before until this one is
    // decoded; when nothing loads, that one stays. One that does not decode in
    // time is shown as missing.
    loadPictureLater(
        &window, pathText(path),
        [this, &window, missing](std::optional<QImage> decoded) {
            if (!decoded)
                decoded = loadPicture(pathText(missing));
            if (decoded->isNull())
                return;
            lastPicture_ = scaledSquare(*decoded, pictureSize);
            window.setPicture(lastPicture_);
        },
        setup_.pictureDeadline);
}

void ReminderProgram::showReminderWindow(int i, int daysLeft, std::optional<int> age,
                                         std::optional<BelatedBirthday> belated)
{
    const BirthdayEntry &entry = list_.entries[static_cast<std::size_t>(i)];
    setup_.pacing.pause(100);

    auto window = std::make_unique<ReminderWindow>(look_, entry, daysLeft, age, lastPicture_, *setup_.desktop,
                                                   contact_);
    showPictureOf(entry, *window);
    if (belated)
        window->showAsBelated(belated->daysAgo, belated->age);
    window->placeAt(settings_[Settings::ReminderWindowX], settings_[Settings::ReminderWindowY]);
    window->show();
    window->activateWindow();
    // The window before stays on screen until this one has taken its place.
    window_ = std::move(window);
    hover_.watch(window_.get(), window_->giftLink());

    if (setup_.windowShown)
        setup_.windowShown(*window_);
    window_->waitForDismissal();
    if (!stopping_ && window_->dismissedForThisBirthday())
        setArmed(i, "0");
}

void ReminderProgram::finish()
{
    inPass_ = false;
    std::optional<WindowPosition> position;
    // Where the platform cannot tell where a window is, the stored position stays.
    if (window_ && platform::windowPositionsKnown())
        position = WindowPosition{window_->pos().x(), window_->pos().y()};
    const FinishOutcome outcome =
        finishReminderRun({setup_.settingsPath, setup_.listPath, setup_.appConfigPath}, list_, changes_,
                          settings_, position, today_);
    if (!outcome.listWritten)
        failWithText(Text::ListNotWritten);
    if (!outcome.settingsWritten)
        failWithText(Text::SettingsNotWritten);
}

} // namespace gw
