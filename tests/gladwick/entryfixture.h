#pragma once
// What the entry editor and details tests share: the English texts, the
// fonts, a fixed today (10 June 2024) and small lists.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/language.h"
#include "core/settings.h"
#include "desktop/fonts.h"
#include "entrybuilder.h"
#include "gladwick/mainwindow.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <array>
#include <string>
#include <vector>

namespace entryfixture {

inline gw::LanguageTable english()
{
    const auto table =
        gw::loadLanguage(QString(testsupport::sourceDir() + "/data/language/English.txt").toStdString());
    return table ? *table : gw::LanguageTable{};
}

inline QString slot(const gw::LanguageTable &language, gw::Text t)
{
    return QString::fromStdString(language.text(t));
}

// Data rows name a slot by its number, as the design's tables do.
inline QString slot(const gw::LanguageTable &language, int n)
{
    return slot(language, static_cast<gw::Text>(n));
}

inline gw::Settings settings()
{
    gw::Settings s;
    s[gw::Settings::ThemeColour] = "16744448"; // red 0, green 128, blue 255
    return s;
}

inline gw::MainFonts fonts()
{
    return {gw::createFont("Arial", 15, true, true).value_or(QFont()),
            gw::createFont("Arial", 8, true, false).value_or(QFont()),
            gw::createFont("Arial", 12, true, false).value_or(QFont()),
            gw::createFont("Arial", 11, true, true).value_or(QFont())};
}

inline constexpr gw::CalendarDate fixedToday{10, 6, 2024};
inline gw::Clock fixedClock()
{
    return [] { return fixedToday; };
}

using testsupport::entry;

inline gw::BirthdayList listOf(const std::vector<std::string> &names)
{
    gw::BirthdayList list;
    for (const std::string &n : names)
        list.entries.push_back(entry(n, "1", "1", "1980"));
    return list;
}

// The main window's lists and details panel, reached by their names.
inline QTreeWidget *listOf(const gw::MainWindow &window, int tab)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("list%1").arg(tab));
}

inline QTreeWidget *visibleListOf(const gw::MainWindow &window)
{
    return listOf(window, window.currentTab());
}

struct ShownDetails {
    QLabel *name = nullptr;
    QLabel *picture = nullptr;
    QLineEdit *birthDate = nullptr;
    QPlainTextEdit *contactLines = nullptr;
    QLineEdit *contactField1 = nullptr;
    QLineEdit *contactField2 = nullptr;
    std::array<QPushButton *, 3> linkButtons{};
    QLineEdit *giftIdeas = nullptr;
};

inline ShownDetails detailsOf(const gw::MainWindow &window)
{
    ShownDetails d;
    d.name = window.findChild<QLabel *>(QStringLiteral("detailsName"));
    d.picture = window.findChild<QLabel *>(QStringLiteral("detailsPicture"));
    d.birthDate = window.findChild<QLineEdit *>(QStringLiteral("birthDate"));
    d.contactLines = window.findChild<QPlainTextEdit *>(QStringLiteral("contactLines"));
    d.contactField1 = window.findChild<QLineEdit *>(QStringLiteral("contactField1"));
    d.contactField2 = window.findChild<QLineEdit *>(QStringLiteral("contactField2"));
    d.linkButtons = {window.findChild<QPushButton *>(QStringLiteral("facebookButton")),
                     window.findChild<QPushButton *>(QStringLiteral("googlePlusButton")),
                     window.findChild<QPushButton *>(QStringLiteral("twitterButton"))};
    d.giftIdeas = window.findChild<QLineEdit *>(QStringLiteral("giftIdeas"));
    return d;
}

} // namespace entryfixture
