#pragma once
// Reminder's one pass: read the settings, the language and the list, show a
// reminder window for every due birthday, write both files back, end.
//
// Everything that reaches outside comes in through ReminderSetup, so tests
// run the whole pass in-process with a fixed day, no pauses, a scripted
// desktop and a recording sound.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/duerule.h"
#include "core/language.h"
#include "core/reminderrun.h"
#include "core/settings.h"
#include "desktop/hoverhighlight.h"
#include "desktop/pacing.h"
#include "desktop/pictureloader.h"
#include "reminder/remindersound.h"
#include "reminder/reminderwindow.h"

#include <QFont>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gw {

class DesktopServices;

using FontFactory =
    std::function<std::optional<QFont>(const QString &face, int pointSize, bool bold, bool underline)>;

struct ReminderSetup {
    DesktopServices *desktop = nullptr;
    Clock clock = systemClock();
    Pacing pacing;
    bool logonWait = true; // the first pause, left out when the user asked for the run
    std::string settingsPath;
    std::string listPath;
    std::string appConfigPath; // gladwick.conf: the last run and the belated-reminder switch
    ReminderSoundFactory makeSound = makeSystemSound;
    FontFactory makeFont; // createFont when empty
    // Runs when a reminder window is on screen, before the wait for the
    // user: tests answer the window here.
    std::function<void(ReminderWindow &)> windowShown;
    // How long an entry's picture may take to decode before notexisting.png
    // is shown instead: the window appears on time whatever the picture.
    std::chrono::milliseconds pictureDeadline = pictureDisplayDeadline;
};

class ReminderProgram {
public:
    explicit ReminderProgram(ReminderSetup setup);
    ~ReminderProgram();
    ReminderProgram(const ReminderProgram &) = delete;
    ReminderProgram &operator=(const ReminderProgram &) = delete;

    // The whole run; the exit code, always 0.
    int run();

    // The reminder window of entry i; returns when the user has dismissed
    // it, having set remindArmed "0" when the box was ticked.
    // A belated reminder is worded for the birthday that passed unseen.
    void showReminderWindow(int i, int daysLeft, std::optional<int> age,
                            std::optional<BelatedBirthday> belated = {});

    // A termination signal: during the pass the sound stops, the open window's
    // wait ends and the pass stops; the files are then written as usual.
    void stopBySignal();

    HoverHighlight &hover() { return hover_; }
    ReminderWindow *currentWindow() const { return window_.get(); }

private:
    bool start();
    void pass();
    void remind(int i, int daysLeft, std::optional<int> age, std::optional<BelatedBirthday> belated = {});
    void openSound();
    void finish();
    void fail(const QString &title, const QString &text);
    void failWithText(Text message);
    void setArmed(int i, const char *value);
    void showPictureOf(const BirthdayEntry &entry, ReminderWindow &window);

    ReminderSetup setup_;
    Settings settings_;
    LanguageTable language_;
    BirthdayList list_;
    ReminderLook look_;
    int leadTime_ = 0;
    CalendarDate today_;
    std::optional<CalendarDate> lastRun_;  // none on the first run or with belated reminders off
    std::unique_ptr<ReminderSound> sound_; // set when the output started
    bool soundTried_ = false;              // the output is opened once, for the first window
    std::vector<ArmedChange> changes_;
    bool inPass_ = false;
    bool stopping_ = false;
    QImage lastPicture_;
    HoverHighlight hover_;
    std::unique_ptr<ContactWindow> contact_;
    std::unique_ptr<ReminderWindow> window_;
};

} // namespace gw
