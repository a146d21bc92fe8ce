#pragma once
// A Reminder run in a folder of its own: settings, list, a data folder with
// a language file whose slot k reads "S<k>" (so every text names its slot)
// and the two default pictures, today fixed at 15 June 2024, no pauses, a
// scripted desktop and a recording sound.

#include "core/birthdaylist.h"
#include "core/settings.h"
#include "entrybuilder.h"
#include "fakedesktopservices.h"
#include "reminder/reminderprogram.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace reminderfixture {

inline const QDate today(2024, 6, 15);

// Birth date texts (day, month, year) of a birthday daysLeft days from today.
inline gw::BirthdayEntry person(const std::string &name, int daysLeft, const std::string &armed = "1",
                                const std::string &remindOn = "1")
{
    const QDate birthday = today.addDays(daysLeft);
    return testsupport::entry(name, birthday.day(), birthday.month(), 1990, "books", remindOn, armed);
}

inline gw::BirthdayList listOf(std::initializer_list<gw::BirthdayEntry> entries)
{
    gw::BirthdayList list;
    list.entries = entries;
    return list;
}

// The language file: slot k is "S<k>", slot 99 (the link's width) is 120.
inline QByteArray languageBytes()
{
    QByteArray bytes;
    for (int k = 0; k < gw::LanguageTable::originalLineCount; ++k) {
        if (k > 0)
            bytes += "\r\n";
        bytes += k == 99 ? QByteArray("120") : "S" + QByteArray::number(k);
    }
    return bytes;
}

inline QString slotText(int k)
{
    return QStringLiteral("S%1").arg(k);
}

struct SoundLog {
    bool initialiseSucceeds = true;
    bool loadSucceeds = true;
    int made = 0;
    int initialised = 0;
    QStringList loads;
    int plays = 0;
    int stops = 0;
    bool playing = false;
};

class RecordingSound final : public gw::ReminderSound {
public:
    explicit RecordingSound(SoundLog &log) : log_(log) {}
    bool initialise() override
    {
        ++log_.initialised;
        return log_.initialiseSucceeds;
    }
    bool load(const QString &path) override
    {
        log_.loads << path;
        return log_.loadSucceeds;
    }
    void playLoop() override
    {
        ++log_.plays;
        log_.playing = true;
    }
    void stopAndRelease() override
    {
        ++log_.stops;
        log_.playing = false;
    }

private:
    SoundLog &log_;
};

// A widget of a reminder or contact window by its object name; the test ends
// when there is none.
template <class T> T *named(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s", qPrintable(window.objectName()), name);
    return found;
}

// The profile buttons of a contact window: Facebook, Google+, Twitter.
inline QPushButton *linkButton(const QWidget &contact, int k)
{
    static const char *const names[] = {"facebookButton", "googlePlusButton", "twitterButton"};
    return named<QPushButton>(contact, names[k]);
}

// A click on the check box's square, as a user ticks it.
inline void tickBox(gw::ReminderWindow &w)
{
    QTest::mouseClick(named<QCheckBox>(w, "dismissBox"), Qt::LeftButton, {}, QPoint(7, 10));
}

// Answers: dismiss with OK, the box ticked or not.
inline void pressOk(gw::ReminderWindow &w, bool tick)
{
    if (tick)
        tickBox(w);
    QTest::mouseClick(named<QPushButton>(w, "okButton"), Qt::LeftButton);
}

struct Run {
    QTemporaryDir dir;
    testsupport::FakeDesktopServices desktop;
    SoundLog sound;
    gw::Settings settings;
    // What each shown window does; by default OK without the tick.
    std::function<void(gw::ReminderWindow &)> answer = [](gw::ReminderWindow &w) { pressOk(w, false); };
    std::chrono::milliseconds pictureDeadline = gw::pictureDisplayDeadline;
    gw::FontFactory makeFont;
    gw::ReminderSoundFactory makeSound; // the recording sound when empty

    QDate day = today; // the clock's date
    // What the front program decided from the files before the run, and the list then.
    std::optional<gw::ReminderPlan> plan;
    gw::BirthdayList listBefore;
    QStringList shownNames;                 // the name line of every window shown
    QStringList shownAgeLines;              // and its age line ("no line" when hidden)
    QStringList shownDaysLines;             // and its days line
    QList<bool> playingWhenShown;           // the sound's state while each window was open
    gw::ReminderProgram *program = nullptr; // during run()

    Run()
    {
        settings.slots = {"6",
                          "0",
                          "1",
                          "100",
                          "50",
                          "900",
                          "660",
                          "255",
                          "/sounds/tada.ogg",
                          "99999",
                          "Test",
                          "1",
                          "99999",
                          dataFolder().toStdString(),
                          ""};
        testsupport::writeBytes(dataFolder() + "/language/Test.txt", languageBytes());
        QDir().mkpath(dataFolder());
        solid(30, 20, Qt::red).save(dataFolder() + "/default.png");
        solid(20, 30, Qt::blue).save(dataFolder() + "/notexisting.png");
        QDir().mkpath(dir.path() + "/config");
        QDir().mkpath(dir.path() + "/docs");
    }

    static QImage solid(int w, int h, QColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    QString dataFolder() const { return dir.path() + "/data"; }
    QString settingsPath() const { return dir.path() + "/config/config.txt"; }
    QString listPath() const { return dir.path() + "/docs/list.txt"; }
    QString appConfigPath() const { return dir.path() + "/config/gladwick.conf"; }

    void write(const gw::BirthdayList &list)
    {
        testsupport::writeBytes(settingsPath(),
                                QByteArray::fromStdString(gw::formatSettingsReminder(settings)));
        testsupport::writeBytes(listPath(), QByteArray::fromStdString(gw::formatList(list)));
    }

    int run()
    {
        const std::optional<gw::Settings> settingsNow = gw::loadSettings(settingsPath().toStdString());
        gw::Loaded<gw::BirthdayList> listNow = gw::loadList(listPath().toStdString());
        if (settingsNow && listNow) {
            listBefore = *listNow;
            plan = gw::planReminderPass(
                listBefore, gw::leadTimeDays((*settingsNow)[gw::Settings::LeadTimeIndex]),
                gw::belatedSince(gw::readReminderConfig(appConfigPath().toStdString())),
                {day.day(), day.month(), day.year()});
        }
        gw::ReminderSetup setup;
        setup.desktop = &desktop;
        setup.clock = [d = day] { return gw::CalendarDate{d.day(), d.month(), d.year()}; };
        setup.pacing.enabled = false;
        setup.pictureDeadline = pictureDeadline;
        setup.settingsPath = settingsPath().toStdString();
        setup.listPath = listPath().toStdString();
        setup.appConfigPath = appConfigPath().toStdString();
        setup.makeSound = makeSound;
        if (!setup.makeSound) {
            setup.makeSound = [this] {
                ++sound.made;
                return std::make_unique<RecordingSound>(sound);
            };
        }
        setup.makeFont = makeFont;
        setup.windowShown = [this](gw::ReminderWindow &w) {
            shownNames << named<QLabel>(w, "nameLine")->text();
            const QLabel *ageLine = named<QLabel>(w, "ageLine");
            shownAgeLines << (ageLine->isHidden() ? QStringLiteral("no line") : ageLine->text());
            shownDaysLines << named<QLabel>(w, "daysLine")->text();
            playingWhenShown << sound.playing;
            answer(w);
        };
        gw::ReminderProgram reminder(std::move(setup));
        program = &reminder;
        const int code = reminder.run();
        program = nullptr;
        return code;
    }

    gw::BirthdayList listAfter() const { return *gw::loadList(listPath().toStdString()); }
    // The front program's plan came to what the run did: a window exactly when
    // one showed, and without one the same list written.
    bool planAgrees() const
    {
        if (!plan || plan->showsWindow != !shownNames.isEmpty())
            return false;
        if (plan->showsWindow)
            return true;
        gw::BirthdayList expected = listBefore;
        gw::applyArmedChanges(expected, listBefore, plan->rearmed);
        return expected == listAfter();
    }
    gw::Settings settingsAfter() const { return *gw::loadSettings(settingsPath().toStdString()); }
};

} // namespace reminderfixture
