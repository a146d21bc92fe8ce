#include "mainwindowfixture.h"

#include <QAction>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using gw::MainWindow;
using Command = gw::MainWindow::Command;
using entryfixture::detailsOf;
using entryfixture::listOf;
using entryfixture::visibleListOf;
using mainwindowfixture::MainWindowFixture;

Q_DECLARE_METATYPE(gw::MainWindow::Command)

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void geometry_data();
    void geometry();
    void detailsGroupsFromTheBottom_data();
    void detailsGroupsFromTheBottom();
    void storedSizeKeepsTheMinimum_data();
    void storedSizeKeepsTheMinimum();
    void userResizeKeepsTheMinimum();
    void tabChangeRefillsAndResizesTheList();
    void detailsPictureIsStretchedSquare();
    void leadTimeTicks_data();
    void leadTimeTicks();
    void languageSubmenu();
    void languageSubmenuWithoutFolder();
    void menuItemsAndButtonsAskForCommands_data();
    void menuItemsAndButtonsAskForCommands();
    void menusInTheirOrder();
    void leadTimeItemsAndProfileLinks();
    void giftSearchCorner();
    void listClicksAndPopupMenu();
    void closeBoxOnlyAsks();
    void textsAndColours();
    void stackingFollowsCreationOrder();
    void detailsNameFitsItsPlace_data();
    void detailsNameFitsItsPlace();
};

// Every control the layout places, at three sizes, as the window's table gives it.
void TestMainWindow::geometry_data()
{
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");

    const int hintWidth = 126;                            // line 94 of the English texts
    const int fixedColumns = 34 + 51 + 41 + 34 + 68 + 60; // lines 101 to 106
    const struct {
        const char *name;
        int W, H;
    } sizes[] = {{"minimum", 650, 355}, {"middle", 800, 560}, {"large", 1100, 760}};
    for (const auto &size : sizes) {
        const int W = size.W, H = size.H, S = (H - 130) / 8;
        const int detailsLeft = W - 207;
        const QRect tabs(12, 81, W - 239, H - 152);
        QList<std::pair<QString, QRect>> rows{
            {"headerBand", {0, 2, W, 64}},
            {"titleLogo", {W / 2 - 157, 3, 314, 61}},
            {"cakeLeft", {W / 2 - 218, 3, 64, 64}},
            {"cakeRight", {W / 2 + 157, 3, 64, 64}},
            {"makerNotice", {W - 140, 3, 135, 13}},
            {"accentBarTop", {0, 66, W, 3}},
            {"accentBarLeft", {0, 69, 2, H - 66}},
            {"accentBarRight", {W - 2, 69, 2, H - 66}},
            {"listFrame", {7, 76, W - 229, H - 140}},
            {"tabPanel", tabs},
            {"list0", {6, 10, tabs.width() - 20, tabs.height() - 43}},
            {"list0 column 0", {0, 0, tabs.width() - 20 - fixedColumns - 5, 0}},
            {"detailsFrame", {detailsLeft, 76, 200, H - 140}},
            {"detailsPicture", {detailsLeft + 10, 101, 180, 180}},
            {"detailsName", {detailsLeft + 5, 80, 180, 22}},
            {"birthDateGroup", {detailsLeft + 5, 285, 190, 42}},
            {"birthDate", {detailsLeft + 10, 300, 180, 20}},
            {"contactLinesGroup", {detailsLeft + 5, 331, 190, 65}},
            {"contactLines", {detailsLeft + 10, 346, 180, 43}},
            {"contactField1Group", {detailsLeft + 5, 400, 190, 42}},
            {"contactField1", {detailsLeft + 10, 415, 180, 20}},
            {"contactField2Group", {detailsLeft + 5, 446, 190, 42}},
            {"contactField2", {detailsLeft + 10, 461, 180, 20}},
            {"profileLinksGroup", {detailsLeft + 5, 492, 190, 44}},
            {"facebookButton", {detailsLeft + 10, 507, 24, 24}},
            {"googlePlusButton", {detailsLeft + 88, 507, 24, 24}},
            {"twitterButton", {detailsLeft + 166, 507, 24, 24}},
            {"giftIdeasGroup", {detailsLeft + 5, 540, 190, 42}},
            {"giftIdeas", {detailsLeft + 10, 555, 180, 20}},
            {"newEntryButton", {6, H - 60, 36, 36}},
            {"editEntryButton", {47, H - 60, 36, 36}},
            {"deleteEntryButton", {88, H - 60, 36, 36}},
            {"giftSearchArea", {W - hintWidth - 62, H - 50, hintWidth + 62, 50}},
            {"giftPointer", {W - hintWidth - 62, H - 40, 14, 15}},
            {"giftBox", {W - 45, H - 55, 42, 32}},
            {"giftHint", {W - hintWidth - 45, H - 45, hintWidth, 14}},
        };
        for (int k = 0; k < 8; ++k)
            rows.append({QStringLiteral("greyBar%1").arg(k), {W - 217, 66 + k * S, 5, S}});
        for (const auto &[control, rect] : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(size.name, control)))
                << W << H << control << rect;
    }
}

void TestMainWindow::geometry()
{
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(QString, control);
    QFETCH(QRect, expected);

    MainWindowFixture f;
    f.settings[gw::Settings::MainWindowWidth] = std::to_string(W);
    f.settings[gw::Settings::MainWindowHeight] = std::to_string(H);
    MainWindow &window = f.buildShown();
    QCOMPARE(window.innerWidth(), W);
    QCOMPARE(window.innerHeight(), H);
    QCOMPARE(window.clientArea()->height() + window.menuBar()->height(), H);

    if (control == "list0 column 0") {
        QCOMPARE(listOf(window, 0)->columnWidth(0), expected.width());
        return;
    }
    auto *widget = f.child<QWidget>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), expected);
}

void TestMainWindow::detailsGroupsFromTheBottom_data()
{
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("shownGroups");
    QTest::newRow("355") << 355 << 0;
    QTest::newRow("397") << 397 << 0;
    QTest::newRow("398") << 398 << 1;
    QTest::newRow("466") << 466 << 1;
    QTest::newRow("467") << 467 << 2;
    QTest::newRow("512") << 512 << 2;
    QTest::newRow("513") << 513 << 3;
    QTest::newRow("558") << 558 << 3;
    QTest::newRow("559") << 559 << 4;
    QTest::newRow("606") << 606 << 4;
    QTest::newRow("607") << 607 << 5;
    QTest::newRow("652") << 652 << 5;
    QTest::newRow("653") << 653 << 6;
    QTest::newRow("900") << 900 << 6;
}

void TestMainWindow::detailsGroupsFromTheBottom()
{
    QFETCH(int, H);
    QFETCH(int, shownGroups);

    MainWindowFixture f;
    f.settings[gw::Settings::MainWindowHeight] = std::to_string(H);
    MainWindow &window = f.buildShown();
    const QList<QStringList> groups{
        {"birthDateGroup", "birthDate"},
        {"contactLinesGroup", "contactLines"},
        {"contactField1Group", "contactField1"},
        {"contactField2Group", "contactField2"},
        {"profileLinksGroup", "facebookButton", "googlePlusButton", "twitterButton"},
        {"giftIdeasGroup", "giftIdeas"},
    };
    for (int g = 0; g < groups.size(); ++g) {
        for (const QString &name : groups[g]) {
            auto *widget = f.child<QWidget>(name);
            QVERIFY2(widget, qPrintable(name));
            QVERIFY2(widget->isVisible() == (g < shownGroups), qPrintable(name));
        }
    }
    QVERIFY(f.child<QWidget>("detailsName")->isVisible());
    QVERIFY(f.child<QWidget>("detailsPicture")->isVisible());
    Q_UNUSED(window);
}

void TestMainWindow::storedSizeKeepsTheMinimum_data()
{
    QTest::addColumn<int>("storedWidth");
    QTest::addColumn<int>("storedHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("one pixel") << 1 << 1 << 650 << 355;
    QTest::newRow("zero") << 0 << 0 << 650 << 355;
    QTest::newRow("below both") << 600 << 300 << 650 << 355;
    QTest::newRow("narrow, tall") << 649 << 700 << 650 << 700;
    QTest::newRow("the minimum") << 650 << 355 << 650 << 355;
    QTest::newRow("larger") << 800 << 560 << 800 << 560;
}

// A stored size of one pixel opened a one-pixel window: the minimum holds
// from the start.
void TestMainWindow::storedSizeKeepsTheMinimum()
{
    QFETCH(int, storedWidth);
    QFETCH(int, storedHeight);
    QFETCH(int, width);
    QFETCH(int, height);
    MainWindowFixture f;
    f.settings[gw::Settings::MainWindowWidth] = std::to_string(storedWidth);
    f.settings[gw::Settings::MainWindowHeight] = std::to_string(storedHeight);
    // The measures hold before the window is first shown (start-up lays it out then).
    f.build();
    QCOMPARE(f.window->innerWidth(), width);
    QCOMPARE(f.window->innerHeight(), height);
    MainWindow &window = f.buildShown();
    QCOMPARE(window.innerWidth(), width);
    QCOMPARE(window.innerHeight(), height);
    QCOMPARE(window.geometryForSettings().x, 40);
    QCOMPARE(window.geometryForSettings().y, 30);
    QCOMPARE(window.geometryForSettings().width, width);
    QCOMPARE(window.geometryForSettings().height, height);
    window.resize(1, 1);
    QTRY_COMPARE(window.innerWidth(), 650);
    QTRY_COMPARE(window.innerHeight(), 355);
}

void TestMainWindow::userResizeKeepsTheMinimum()
{
    MainWindowFixture f;
    f.settings[gw::Settings::MainWindowWidth] = "600";
    f.settings[gw::Settings::MainWindowHeight] = "300";
    MainWindow &window = f.buildShown();

    window.resize(620, 320);
    QTRY_COMPARE(window.innerWidth(), 650);
    QTRY_COMPARE(window.innerHeight(), 355);

    window.resize(900, 600);
    QTRY_COMPARE(window.innerWidth(), 900);
    window.resize(500, 700);
    QTRY_COMPARE(window.innerWidth(), 650);
    QTRY_COMPARE(window.innerHeight(), 700);
    // The layout followed the final size.
    QTRY_COMPARE(f.child<QWidget>("detailsFrame")->x(), 650 - 207);
    QCOMPARE(f.child<QWidget>("giftIdeasGroup")->isVisible(), true);
}

void TestMainWindow::tabChangeRefillsAndResizesTheList()
{
    MainWindowFixture f;
    f.addEntry("May one", "4", "5", "1980");
    f.addEntry("June one", "4", "6", "1980");
    MainWindow &window = f.buildShown();
    window.fillAllList();
    window.resize(1000, 700);
    QTRY_COMPARE(window.innerWidth(), 1000);

    // From code: no refill, no layout.
    window.setCurrentTab(6);
    QCOMPARE(window.currentTab(), 6);
    QCOMPARE(listOf(window, 6)->topLevelItemCount(), 0);
    QCOMPARE(listOf(window, 6)->width(), 0);

    // As the user: the May list is filled and at the new size.
    f.child<QTabWidget>("tabPanel")->setCurrentIndex(5);
    QCOMPARE(visibleListOf(window), listOf(window, 5));
    QCOMPARE(mainwindowfixture::column(listOf(window, 5), 0), QString("May one"));
    const int listWidth = 1000 - 239 - 20;
    QCOMPARE(listOf(window, 5)->width(), listWidth);
    QCOMPARE(listOf(window, 5)->height(), 700 - 152 - 43);
    QCOMPARE(listOf(window, 5)->columnWidth(0), listWidth - 288 - 5);
    QCOMPARE(listOf(window, 5)->columnWidth(5), 68);
    // The All list keeps the size it had when last shown.
    QCOMPARE(listOf(window, 0)->width(), listWidth);
    window.resize(900, 700);
    QTRY_COMPARE(listOf(window, 5)->width(), listWidth - 100);
    QCOMPARE(listOf(window, 0)->width(), listWidth);
}

void TestMainWindow::detailsPictureIsStretchedSquare()
{
    MainWindowFixture f;
    MainWindow &window = f.buildShown();
    QImage source(60, 20, QImage::Format_RGB32);
    source.fill(Qt::red);
    window.setDetailsPicture(source);
    window.layoutMainWindow();
    const QPixmap shown = detailsOf(window).picture->pixmap();
    QCOMPARE(shown.size(), QSize(180, 180));
    QCOMPARE(shown.toImage().pixelColor(179, 179), QColor(Qt::red));

    window.setDetailsPicture(QImage());
    window.layoutMainWindow();
    QVERIFY(detailsOf(window).picture->pixmap().isNull());
}

void TestMainWindow::leadTimeTicks_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("ticked"); // -1: the ticks stay on item 3

    for (int v = 0; v <= 8; ++v)
        QTest::newRow(qPrintable(QString::number(v))) << QString::number(v) << v;
    QTest::newRow("9") << "9" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("leading zero") << "08" << -1;
    QTest::newRow("leading blank") << " 5" << -1;
    QTest::newRow("trailing text") << "5x" << -1;
}

void TestMainWindow::leadTimeTicks()
{
    QFETCH(QString, index);
    QFETCH(int, ticked);

    MainWindowFixture f;
    MainWindow &window = f.build();
    window.updateLeadTimeChecks();
    f.settings[gw::Settings::LeadTimeIndex] = index.toStdString();
    window.updateLeadTimeChecks();
    const int expected = ticked < 0 ? 3 : ticked;
    const QStringList texts{"0", "1", "2", "3", "4", "5", "10", "15", "20"};
    for (int v = 0; v <= 8; ++v) {
        auto *action = f.child<QAction>(QStringLiteral("leadTime%1").arg(v));
        QVERIFY(action);
        QCOMPARE(action->text(), texts[v]);
        QCOMPARE(action->isChecked(), v == expected);
    }
}

void TestMainWindow::languageSubmenu()
{
    MainWindowFixture f;
    // Twelve files, listed in byte order whatever the folder gives.
    const QStringList files{"Zulu.txt",       "English.txt", "deutsch.txt",   "Dansk.txt",
                            "Eesti.txt",      "Español.txt", "Fran&cais.txt", "Italiano.txt",
                            "Nederlands.txt", "Polski.txt",  "Svenska.txt",   "two.part.txt"};
    for (const QString &file : files)
        f.addLanguageFile(file);
    // Not language files: a folder, other endings.
    QDir().mkpath(f.folder() + "data/language/Folder.txt");
    f.addLanguageFile("notes.md");
    f.addLanguageFile("Upper.TXT");

    MainWindow &window = f.build();
    const QList<QAction *> items = window.languageMenu()->actions();
    const QStringList names{"Dansk",      "Eesti",  "English", "Español", "Fran&cais", "Italiano",
                            "Nederlands", "Polski", "Svenska", "Zulu",    "deutsch",   "two"};
    QCOMPARE(items.size(), 12);
    QCOMPARE(window.languageMenu()->title(), QString("Language"));

    QSignalSpy chosen(&window, &MainWindow::languageChosen);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->text().replace("&&", "&"), names[i]);
        QCOMPARE(items[i]->isChecked(), names[i] == "English");
        items[i]->trigger();
        QCOMPARE(chosen.size(), i + 1);
        QCOMPARE(chosen.at(i).at(0).toString(), names[i]);
        // The choice does not move the tick; the restart does.
        QCOMPARE(items[i]->isChecked(), names[i] == "English");
    }
}

void TestMainWindow::languageSubmenuWithoutFolder()
{
    MainWindowFixture f;
    MainWindow &window = f.build();
    QVERIFY(window.languageMenu()->actions().isEmpty());
}

void TestMainWindow::menuItemsAndButtonsAskForCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Command>("command");
    QTest::newRow("update check item") << "updateCheckAction" << Command::ToggleUpdateCheck;
    QTest::newRow("sound item") << "soundAction" << Command::ToggleSound;
    QTest::newRow("sound file item") << "soundFileAction" << Command::ChooseSoundFile;
    QTest::newRow("colour item") << "colourAction" << Command::ChooseColour;
    QTest::newRow("about item") << "aboutAction" << Command::About;
    QTest::newRow("help item") << "helpAction" << Command::Help;
    QTest::newRow("version check item") << "versionCheckAction" << Command::CheckForNewVersion;
    QTest::newRow("pop-up new") << "newEntryAction" << Command::NewEntry;
    QTest::newRow("pop-up edit") << "editEntryAction" << Command::EditEntry;
    QTest::newRow("pop-up delete") << "deleteEntryAction" << Command::DeleteEntry;
    QTest::newRow("pop-up delete all") << "deleteAllAction" << Command::DeleteAllEntries;
    QTest::newRow("new button") << "newEntryButton" << Command::NewEntry;
    QTest::newRow("edit button") << "editEntryButton" << Command::EditEntry;
    QTest::newRow("delete button") << "deleteEntryButton" << Command::DeleteEntry;
    QTest::newRow("import item") << "importContactsAction" << Command::ImportContacts;
    QTest::newRow("export item") << "exportCalendarAction" << Command::ExportCalendar;
    QTest::newRow("vCard export item") << "exportContactsAction" << Command::ExportContacts;
    QTest::newRow("CSV export item") << "exportTableAction" << Command::ExportTable;
    QTest::newRow("print item") << "printCalendarAction" << Command::PrintCalendar;
    QTest::newRow("sync item") << "syncAction" << Command::AddressBookSync;
    QTest::newRow("restore item") << "restoreBackupAction" << Command::RestoreBackup;
    QTest::newRow("belated item") << "belatedRemindersAction" << Command::ToggleBelatedReminders;
    QTest::newRow("reminders now") << "showRemindersAction" << Command::ShowTodaysReminders;
    QTest::newRow("pop-up undo") << "undoAction" << Command::Undo;
}

void TestMainWindow::menuItemsAndButtonsAskForCommands()
{
    QFETCH(QString, name);
    QFETCH(Command, command);

    MainWindowFixture f;
    MainWindow &window = f.buildShown();
    QSignalSpy commands(&window, &MainWindow::commandRequested);
    if (auto *button = f.child<QPushButton>(name)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        auto *action = f.child<QAction>(name);
        QVERIFY(action);
        const bool ticked = action->isChecked();
        action->trigger();
        QCOMPARE(action->isChecked(), ticked);
    }
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.at(0).at(0).value<Command>(), command);
}

// Every item of the two menus in order, hidden ones included: the items added
// since the design sit in their final places, hidden with their separators.
void TestMainWindow::menusInTheirOrder()
{
    MainWindowFixture f;
    MainWindow &window = f.buildShown();
    const auto names = [](const QMenu *menu) {
        QStringList out;
        for (const QAction *action : menu->actions())
            out << (action->isSeparator() ? QString("-")
                    : action->menu()      ? action->menu()->objectName()
                                          : action->objectName()) +
                       (action->isVisible() ? "" : " (hidden)");
        return out;
    };
    QCOMPARE(names(f.child<QMenu>("mainMenu")),
             (QStringList{"languageMenu", "updateCheckAction", "-", "soundAction", "soundFileAction",
                          "colourAction", "leadTimeMenu", "-", "importContactsAction", "exportCalendarAction",
                          "exportContactsAction", "exportTableAction", "printCalendarAction", "syncAction",
                          "restoreBackupAction", "-", "belatedRemindersAction", "showRemindersAction"}));
    QCOMPARE(names(f.child<QMenu>("helpMenu")),
             (QStringList{"aboutAction", "helpAction", "versionCheckAction"}));
    QCOMPARE(names(window.popupMenu()), (QStringList{"newEntryAction", "editEntryAction", "deleteEntryAction",
                                                     "-", "deleteAllAction", "-", "undoAction"}));

    const QList<std::pair<Command, QString>> texts{
        {Command::ImportContacts, "Import contacts (vCard)…"},
        {Command::ExportCalendar, "Export calendar (iCalendar)…"},
        {Command::ExportContacts, "Export contacts (vCard)…"},
        {Command::ExportTable, "Export the list (CSV)…"},
        {Command::PrintCalendar, "Print the birthday calendar…"},
        {Command::AddressBookSync, "Address book sync…"},
        {Command::RestoreBackup, "Restore a backup…"},
        {Command::ToggleBelatedReminders, "Remind me of birthdays I missed"},
        {Command::ShowTodaysReminders, "Show today's reminders"},
        {Command::Undo, "Undo"},
    };
    for (const auto &[command, text] : texts)
        QCOMPARE(window.commandAction(command)->text(), text);
    QVERIFY(window.commandAction(Command::ToggleBelatedReminders)->isCheckable());
    QVERIFY(!window.commandAction(Command::Undo)->isCheckable());
    QVERIFY(!window.commandAction(Command::GiftSearch));

    // Undo is also Ctrl+Z anywhere in the window, with the pop-up menu closed.
    QAction *undo = window.commandAction(Command::Undo);
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(undo->shortcutContext(), Qt::WindowShortcut);
    QVERIFY(window.actions().contains(undo));
}

void TestMainWindow::leadTimeItemsAndProfileLinks()
{
    MainWindowFixture f;
    MainWindow &window = f.buildShown();
    QSignalSpy leadTimes(&window, &MainWindow::leadTimeChosen);
    for (int v = 0; v <= 8; ++v)
        f.child<QAction>(QStringLiteral("leadTime%1").arg(v))->trigger();
    QCOMPARE(leadTimes.size(), 9);
    for (int v = 0; v <= 8; ++v)
        QCOMPARE(leadTimes.at(v).at(0).toInt(), v);

    // The link buttons start disabled; once enabled each names its link.
    QSignalSpy links(&window, &MainWindow::profileLinkActivated);
    for (QPushButton *button : detailsOf(window).linkButtons) {
        QVERIFY(!button->isEnabled());
        button->setEnabled(true);
    }
    window.resize(800, 700);
    QTRY_VERIFY(detailsOf(window).linkButtons[2]->isVisible());
    for (QPushButton *button : detailsOf(window).linkButtons)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(links.size(), 3);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(links.at(k).at(0).toInt(), k + 1);
}

void TestMainWindow::giftSearchCorner()
{
    MainWindowFixture f;
    MainWindow &window = f.buildShown();
    QSignalSpy commands(&window, &MainWindow::commandRequested);
    QWidget *client = window.clientArea();
    auto *area = f.child<QWidget>("giftSearchArea");

    // Anywhere in the corner, the hint and the pictures on it included.
    for (const char *name : {"giftHint", "giftBox", "giftPointer"}) {
        const QWidget *onTop = f.child<QWidget>(name);
        const QPoint at = onTop->geometry().center();
        QCOMPARE(client->childAt(at), area);
        QTest::mouseClick(area, Qt::LeftButton, {}, area->mapFrom(client, at));
    }
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(commands.size(), 4);
    for (const auto &call : commands)
        QCOMPARE(call.at(0).value<Command>(), Command::GiftSearch);
    QTest::mouseClick(area, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(commands.size(), 4);
}

void TestMainWindow::listClicksAndPopupMenu()
{
    MainWindowFixture f;
    f.addEntry("Ada", "1", "1", "1990");
    f.addEntry("Bea", "2", "1", "1990");
    MainWindow &window = f.buildShown();
    window.fillAllList();
    QTreeWidget *list = listOf(window, 0);
    const QPoint secondRow = list->visualItemRect(list->topLevelItem(1)).center();

    QList<QString> seen; // the selected row when the signal arrived, and the menu's state
    connect(&window, &MainWindow::listClicked, &window, [&](int tab) {
        QCOMPARE(tab, 0);
        const QTreeWidgetItem *current = list->currentItem();
        seen << (current ? current->text(0) : QString()) + (window.popupMenu()->isVisible() ? "+menu" : "");
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, secondRow);
    QCOMPARE(seen, QList<QString>{"Bea"});
    QVERIFY(!window.popupMenu()->isVisible());

    const QPoint firstRow = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, firstRow);
    QCOMPARE(seen, (QList<QString>{"Bea", "Ada"}));
    QTRY_VERIFY(window.popupMenu()->isVisible());
    window.popupMenu()->close();

    // The empty area below the rows counts as a click on the list too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
    QCOMPARE(seen.size(), 3);

    const QStringList popupTexts{"New entry",          "Edit entry", "Delete entry", "",
                                 "Delete all entries", "",           "Undo"};
    QStringList texts;
    for (const QAction *action : window.popupMenu()->actions())
        texts << (action->isSeparator() ? QString() : action->text());
    QCOMPARE(texts, popupTexts);
}

void TestMainWindow::closeBoxOnlyAsks()
{
    MainWindowFixture f;
    MainWindow &window = f.buildShown();
    QSignalSpy requests(&window, &MainWindow::closeRequested);
    QVERIFY(!window.close());
    QCOMPARE(requests.size(), 1);
    QVERIFY(window.isVisible());

    // A disabled window (editor or About open) cannot be closed.
    window.setEnabled(false);
    QVERIFY(!window.close());
    QCOMPARE(requests.size(), 1);
    window.setEnabled(true);

    window.closeForGood();
    QVERIFY(!window.isVisible());
    QCOMPARE(requests.size(), 1);
}

void TestMainWindow::textsAndColours()
{
    MainWindowFixture f;
    MainWindow &window = f.build();
    QCOMPARE(window.windowTitle(), QString("GLADWICK v.1.3"));

    auto *tabs = f.child<QTabWidget>("tabPanel");
    QCOMPARE(tabs->count(), 13);
    QCOMPARE(tabs->tabText(0), QString("All"));
    QCOMPARE(tabs->tabText(2), QString("Feb"));
    QCOMPARE(tabs->tabText(12), QString("Dec"));
    // A month list is made when its tab is first shown, with the same columns.
    QVERIFY(!listOf(window, 7));
    window.setCurrentTab(7);
    QTreeWidget *list = listOf(window, 7);
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 7);
    QCOMPARE(list->headerItem()->text(0), QString("Name"));
    QCOMPARE(list->headerItem()->text(6), QString("Remind"));
    QCOMPARE(list->columnWidth(0), 200);
    QCOMPARE(list->columnWidth(6), 60);
    QVERIFY(!list->rootIsDecorated());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->frameShadow(), QFrame::Sunken);

    QCOMPARE(f.child<QWidget>("newEntryButton")->toolTip(), QString("New entry"));
    QCOMPARE(f.child<QWidget>("deleteEntryButton")->toolTip(), QString("Delete entry"));
    QCOMPARE(window.giftHint()->text(), QString("Search gifts on Amazon"));
    QCOMPARE(f.child<QGroupBox>("birthDateGroup")->title(), QString("Date of birth"));
    QCOMPARE(f.child<QGroupBox>("giftIdeasGroup")->title(), QString("Gift ideas"));

    // Menus: the first menu in its order, ticks as stored.
    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QString("Options"));
    QCOMPARE(menus[1]->text(), QString("?"));
    QStringList first;
    for (const QAction *action : menus[0]->menu()->actions())
        first << (action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(
        first,
        (QStringList{"Language", "Look for new versions at every start", "-", "Play the reminder sound",
                     "Choose the reminder sound…", "Colour", "Remind days in advance", "-",
                     "Import contacts (vCard)…", "Export calendar (iCalendar)…", "Export contacts (vCard)…",
                     "Export the list (CSV)…", "Print the birthday calendar…", "Address book sync…",
                     "Restore a backup…", "-", "Remind me of birthdays I missed", "Show today's reminders"}));
    QStringList help;
    for (const QAction *action : menus[1]->menu()->actions())
        help << action->text();
    QCOMPARE(help, (QStringList{"About Gladwick", "Help", "Look for a new version now"}));
    QVERIFY(window.soundAction()->isChecked());
    QVERIFY(!window.updateCheckAction()->isChecked());

    // The accent colour has red in its low byte.
    const QColor accent(255, 150, 30);
    for (const char *bar : {"accentBarTop", "accentBarLeft", "accentBarRight"})
        QCOMPARE(f.child<QWidget>(bar)->palette().color(QPalette::Window), accent);
    window.setThemeColour(QColor(1, 2, 3));
    QCOMPARE(f.child<QWidget>("accentBarLeft")->palette().color(QPalette::Window), QColor(1, 2, 3));
    QCOMPARE(f.child<QWidget>("greyBar7")->palette().color(QPalette::Window), QColor(210, 210, 210));

    // Sound off reads as zero.
    MainWindowFixture silent;
    silent.settings[gw::Settings::SoundOn] = "0";
    QVERIFY(!silent.build().soundAction()->isChecked());
}

// Later controls lie on top of earlier ones: the logo over the header band,
// the fields over their group boxes.
void TestMainWindow::stackingFollowsCreationOrder()
{
    MainWindowFixture f;
    MainWindow &window = f.build();
    QStringList order;
    for (const QObject *child : window.clientArea()->children())
        if (child->isWidgetType())
            order << child->objectName();
    QStringList expected{"listFrame",       "detailsFrame",      "newEntryButton",
                         "editEntryButton", "deleteEntryButton", "headerBand",
                         "accentBarTop",    "accentBarLeft",     "accentBarRight"};
    for (int k = 0; k < 8; ++k)
        expected << QStringLiteral("greyBar%1").arg(k);
    expected << QStringList{"detailsPicture",    "titleLogo",          "cakeLeft",
                            "cakeRight",         "giftSearchArea",     "giftBox",
                            "giftPointer",       "giftHint",           "makerNotice",
                            "detailsName",       "birthDateGroup",     "birthDate",
                            "contactLinesGroup", "contactLines",       "contactField1Group",
                            "contactField1",     "contactField2Group", "contactField2",
                            "profileLinksGroup", "facebookButton",     "googlePlusButton",
                            "twitterButton",     "giftIdeasGroup",     "giftIdeas",
                            "tabPanel"};
    QCOMPARE(order, expected);
}

void TestMainWindow::detailsNameFitsItsPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    QTest::newRow("short, centred") << "Anna" << true;
    QTest::newRow("too long: its beginning") << "Bert Brinkmann-Oberhauser von der Heide" << false;
}

// A name wider than the picture shows how it begins, not a middle cut at both ends.
void TestMainWindow::detailsNameFitsItsPlace()
{
    QFETCH(QString, name);
    QFETCH(bool, fits);
    MainWindowFixture f;
    MainWindow &window = f.buildShown();
    QLabel *label = detailsOf(window).name;
    label->setText(name);
    QCOMPARE(label->text(), name);
    const QFontMetrics metrics(label->font());
    QCOMPARE(metrics.horizontalAdvance(name) <= label->width(), fits);

    QLabel expected(fits ? name : metrics.elidedText(name, Qt::ElideRight, label->width()),
                    window.clientArea());
    expected.setFont(label->font());
    expected.setAlignment(fits ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    expected.resize(label->size());
    const auto picture = [](QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QCOMPARE(picture(label), picture(&expected));
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
