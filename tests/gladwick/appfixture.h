#pragma once
// A private user profile and program folder for driving GladwickApp in-process.

#include "core/birthdaylist.h"
#include "core/profile.h"
#include "core/settings.h"
#include "desktop/pictureloader.h"
#include "desktop/userfolders.h"
#include "entrybuilder.h"
#include "fakedesktopservices.h"
#include "gladwick/app.h"
#include "gladwick/contactimport.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace appfixture {

// A fresh user profile: HOME, XDG config and documents below one folder.
struct Profile {
    QTemporaryDir dir;
    Profile()
    {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    }
    gw::ProfileLayout layout() const
    {
        return {gw::pathBytes(dir.path() + "/config"), gw::pathBytes(dir.path() + "/Documents/"), {}};
    }
    QString config() const { return gw::pathText(layout().settingsFile()); }
    QString listFileFolder() const { return gw::pathText(layout().listFileFolder()); }
    QString list() const { return gw::pathText(layout().listFile()); }
    QString autostart() const { return dir.path() + "/config/autostart/gladwick-reminder.desktop"; }
};

// A program folder of our own: a copy of the staged data, which a test may spoil.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder()
    {
        const QString from = testsupport::stageDir() + "/data";
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            testsupport::writeBytes(dir.path() + "/data" + file.mid(from.size()),
                                    testsupport::readBytes(file));
        }
    }
    std::string path() const { return dir.path().toStdString() + "/"; }
    QString qpath() const { return dir.path() + "/"; }
};

// The staged calendar writer: a test program's own folder has no modules.
inline QString stagedCalendarModule()
{
    return testsupport::stageDir() + "/modules/" + QLatin1String(gw::calendarModuleName);
}

// The staged modules for the pictures and the calendar, which an in-process test opens.
inline void useStagedModules()
{
    gw::setCalendarModule(stagedCalendarModule());
    gw::setPictureCodecModule(testsupport::stageDir() + "/modules/" +
                              QLatin1String(gw::pictureCodecModuleName));
}

inline std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Links and pipes are recorded, never read: a test may plant one to /dev/zero.
        if (info.isSymLink())
            files[path] = "<link to " + info.symLinkTarget().toUtf8() + ">";
        else if (info.isDir())
            files[path] = "<dir>";
        else if (!info.isFile())
            files[path] = "<special>";
        else
            files[path] = testsupport::readBytes(path);
    }
    return files;
}

inline QList<QByteArray> settingsLines(const QString &path)
{
    return testsupport::readBytes(path).split('\n');
}

inline gw::GladwickOptions optionsFor(const ProgramFolder &program, testsupport::FakeDesktopServices &desktop,
                                      gw::CalendarDate today = {15, 6, 2024})
{
    gw::GladwickOptions options;
    options.programFolder = program.path();
    options.desktop = &desktop;
    options.clock = [today] { return today; };
    options.pacing.enabled = false;
    return options;
}

// A profile that has seen its first start: settings (the seed with the first
// start done and the given slots changed) and a list of its own.
inline void prepareProfile(const Profile &profile, const ProgramFolder &program, const gw::BirthdayList &list,
                           const std::map<int, std::string> &slots = {})
{
    gw::Settings settings =
        *gw::parseSettings(testsupport::readBytes(program.qpath() + "data/config.txt").toStdString());
    settings[gw::Settings::AutostartDone] = "1";
    settings[gw::Settings::UpdateCheckMode] = "2";
    settings[gw::Settings::DataFolder] = program.path() + "data";
    settings[gw::Settings::SoundFile] = program.path() + "data/birthday.ogg";
    for (const auto &[slot, value] : slots)
        settings.slots[static_cast<std::size_t>(slot)] = value;
    testsupport::writeBytes(profile.config(),
                            QByteArray::fromStdString(gw::formatSettingsReminder(settings)));
    testsupport::writeBytes(profile.list(), QByteArray::fromStdString(gw::formatList(list)));
}

// Gladwick started in-process on such a profile.
struct RunningApp {
    Profile profile;
    ProgramFolder program;
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<gw::GladwickApp> app;

    explicit RunningApp(const gw::BirthdayList &list = {}, const std::map<int, std::string> &slots = {},
                        gw::CalendarDate today = {15, 6, 2024})
    {
        prepareProfile(profile, program, list, slots);
        app = std::make_unique<gw::GladwickApp>(optionsFor(program, desktop, today));
        if (!app->startUp())
            qFatal("start-up failed");
    }
};

using testsupport::entry;

} // namespace appfixture
