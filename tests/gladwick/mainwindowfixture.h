#pragma once
// A main window over tables of the test's own: the shipped English texts, a
// fixed date and a program folder whose language files the test chooses.

#include "gladwick/mainwindow.h"

#include "entryfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace mainwindowfixture {

struct MainWindowFixture {
    QTemporaryDir programFolder;
    gw::LanguageTable language;
    gw::Settings settings;
    gw::BirthdayList list;
    gw::MainFonts fonts;
    gw::CalendarDate today{10, 6, 2024};
    std::unique_ptr<gw::MainWindow> window;

    MainWindowFixture()
    {
        language = entryfixture::english();
        settings[gw::Settings::LeadTimeIndex] = "3";
        settings[gw::Settings::SoundOn] = "1";
        settings[gw::Settings::MainWindowX] = "40";
        settings[gw::Settings::MainWindowY] = "30";
        settings[gw::Settings::MainWindowWidth] = "800";
        settings[gw::Settings::MainWindowHeight] = "560";
        settings[gw::Settings::ThemeColour] = "2004735"; // red 255, green 150, blue 30
        settings[gw::Settings::LanguageName] = "English";
        fonts = entryfixture::fonts();
    }

    QString folder() const { return programFolder.path() + "/"; }

    void addLanguageFile(const QString &fileName)
    {
        testsupport::writeBytes(folder() + "data/language/" + fileName, "x");
    }

    gw::BirthdayEntry &addEntry(const std::string &name, const std::string &day, const std::string &month,
                                const std::string &year, const std::string &remindOn = "1")
    {
        gw::BirthdayEntry entry;
        entry.name = name;
        entry.birthDay = day;
        entry.birthMonth = month;
        entry.birthYear = year;
        entry.remindOn = remindOn;
        entry.remindArmed = "1";
        list.entries.push_back(entry);
        return list.entries.back();
    }

    gw::MainWindow &build()
    {
        window = std::make_unique<gw::MainWindow>(
            language, settings, list, fonts, [this] { return today; }, folder().toStdString());
        return *window;
    }

    // Built, shown at the stored size and laid out, as at start-up.
    gw::MainWindow &buildShown()
    {
        build();
        window->layoutMainWindow();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
        return *window;
    }

    template <typename T> T *child(const QString &name) const { return window->findChild<T *>(name); }
};

// The rows of a list, one text column joined with "|".
inline QString column(const QTreeWidget *list, int c)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(c);
    return texts.join(u'|');
}

} // namespace mainwindowfixture
