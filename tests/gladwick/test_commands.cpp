// The commands behind Gladwick's menus, buttons and controls, driven through
// the real main window with a scripted desktop.
#include "appfixture.h"
#include "desktop/buildsettings.h"
#include "desktop/textconv.h"
#include "entryfixture.h"
#include "gladwick/aboutwindow.h"
#include "gladwick/listsorting.h"
#include "gladwick/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace appfixture;
using testsupport::FakeDesktopServices;

using Entries = QList<std::pair<QString, int>>;

namespace {

// A started Gladwick over a prepared profile.
struct Running : RunningApp {
    using RunningApp::RunningApp;
    gw::MainWindow &window() { return *app->mainWindow(); }
    QByteArray settingsLine(int slot) const
    {
        return settingsLines(profile.config()).value(slot).chopped(slot < 13 ? 1 : 0);
    }
    QStringList tableNames() const
    {
        QStringList names;
        for (const gw::BirthdayEntry &e : app->list().entries)
            names << gw::toQt(e.name);
        return names;
    }
    QAction *action(const QString &text)
    {
        for (QAction *a : window().findChildren<QAction *>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

gw::BirthdayList listOf(const QList<std::pair<QString, int>> &nameAndMonth)
{
    gw::BirthdayList list;
    for (const auto &[name, month] : nameAndMonth)
        list.entries.push_back(entry(name.toStdString(), 10, month, 1980));
    return list;
}

int selectedRow(QTreeWidget *view)
{
    QTreeWidgetItem *item = view->currentItem();
    return item && item->isSelected() ? view->indexOfTopLevelItem(item) : -1;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deleteSelection_data();
    void deleteSelection();
    void deleteAllOnMonthTab();
    void namesAlikeOnScreen_data();
    void namesAlikeOnScreen();
    void newEntryAtCapacity();
    void leadTime();
    void toggles();
    void colour();
    void soundFile_data();
    void soundFile();
    void checkerArguments_data();
    void checkerArguments();
    void giftSearch_data();
    void giftSearch();
    void profileLinks();
    void helpOpensTheInstalledGuide_data();
    void helpOpensTheInstalledGuide();
    void addressNotOpenedIsShown();
    void switchLanguage_data();
    void switchLanguage();
    void aboutWindow();
};

void TestCommands::deleteSelection_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("select"); // -1: no row selected
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("detailsName");

    using L = QList<std::pair<QString, int>>;
    QTest::newRow("only row of a month list")
        << L{{"Anna", 1}, {"Ben", 2}} << 2 << 0 << QStringList{"Anna"} << -1 << "";
    QTest::newRow("last row") << L{{"A", 1}, {"B", 1}, {"C", 1}} << 0 << 2 << QStringList{"A", "B"} << 1
                              << "B";
    QTest::newRow("third of five") << L{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}} << 0 << 2
                                   << QStringList{"A", "B", "D", "E"} << 2 << "D";
    QTest::newRow("no row selected") << L{{"A", 1}, {"B", 1}, {"C", 1}} << 0 << -1 << QStringList{"A", "B"}
                                     << 1 << "B";
    QTest::newRow("two of one name: the row's own")
        << L{{"X", 1}, {"Y", 1}, {"X", 2}} << 0 << 0 << QStringList{"Y", "X"} << 0 << "Y";
    QTest::newRow("two of one name: the later")
        << L{{"X", 1}, {"Y", 1}, {"X", 2}} << 0 << 2 << QStringList{"X", "Y"} << 1 << "Y";
}

void TestCommands::deleteSelection()
{
    QFETCH(Entries, entries);
    QFETCH(int, tab);
    QFETCH(int, select);
    QFETCH(QStringList, remaining);
    QFETCH(int, selectedAfter);
    QFETCH(QString, detailsName);

    Running run(listOf(entries));
    run.window().setCurrentTab(tab);
    run.window().refillVisibleList();
    QTreeWidget *view = entryfixture::visibleListOf(run.window());
    view->clearSelection();
    view->setCurrentItem(nullptr);
    if (select >= 0)
        view->setCurrentItem(view->topLevelItem(select));

    run.app->deleteSelectedEntry();
    QCOMPARE(run.tableNames(), remaining);
    QCOMPARE(selectedRow(view), selectedAfter);
    QCOMPARE(entryfixture::detailsOf(run.window()).name->text(), detailsName);
}

void TestCommands::deleteAllOnMonthTab()
{
    Running run(listOf({{"Anna", 3}, {"Ben", 3}, {"Cleo", 5}}));
    run.window().setCurrentTab(3);
    run.window().refillVisibleList();
    QCOMPARE(entryfixture::visibleListOf(run.window())->topLevelItemCount(), 2);
    run.app->deleteAllEntries();
    QCOMPARE(run.app->list().entryCount(), 0);
    QCOMPARE(entryfixture::visibleListOf(run.window())->topLevelItemCount(), 0);
    QCOMPARE(entryfixture::detailsOf(run.window()).name->text(), QString());
}

void TestCommands::namesAlikeOnScreen_data()
{
    QTest::addColumn<int>("sortColumn"); // -1: as filled
    QTest::addColumn<bool>("ascending");

    QTest::newRow("as filled") << -1 << true;
    QTest::newRow("by year, newest first") << 3 << false;
    QTest::newRow("by name") << 0 << true;
    QTest::newRow("by days left") << 5 << true;
}

// Lists taken over from older versions hold Windows-1252 names: "J\xfcrgen" and
// "J\xf6rgen" both show as "J\ufffdrgen". Each row still shows, edits and
// deletes its own person, however the rows are sorted.
void TestCommands::namesAlikeOnScreen()
{
    QFETCH(int, sortColumn);
    QFETCH(bool, ascending);
    gw::BirthdayList list;
    list.entries = {entry("J\xfcrgen", 1, 2, 1950), entry("Anna", 5, 6, 1970),
                    entry("J\xf6rgen", 3, 4, 1960)};
    Running run(list);
    QTreeWidget *view = entryfixture::visibleListOf(run.window());
    QCOMPARE(view->topLevelItem(0)->text(0), view->topLevelItem(2)->text(0));
    if (sortColumn >= 0)
        gw::sortListRows(view, sortColumn, ascending);
    for (int r = 0; r < view->topLevelItemCount(); ++r) {
        view->setCurrentItem(view->topLevelItem(r));
        run.window().showSelectedEntry(0);
        const QString year = view->topLevelItem(r)->text(3);
        QVERIFY2(entryfixture::detailsOf(run.window()).birthDate->text().contains(year), qPrintable(year));
        const std::optional<int> index = run.window().entryOfRow(r);
        QVERIFY(index);
        QCOMPARE(QString::fromStdString(run.app->list().entries[static_cast<std::size_t>(*index)].birthYear),
                 year);
    }
    // Delete takes the person of the row, not the other one of that look.
    for (int r = 0; r < view->topLevelItemCount(); ++r) {
        if (view->topLevelItem(r)->text(3) == "1950")
            view->setCurrentItem(view->topLevelItem(r));
    }
    run.app->deleteSelectedEntry();
    QCOMPARE(run.app->list().entryCount(), 2);
    QCOMPARE(run.app->list().entries[0].name, std::string("Anna"));
    QCOMPARE(run.app->list().entries[1].name, std::string("J\xf6rgen"));
    QCOMPARE(run.app->list().entries[1].birthYear, std::string("1960"));
}

void TestCommands::newEntryAtCapacity()
{
    gw::BirthdayList full;
    for (int i = 0; i < 500; ++i)
        full.entries.push_back(entry("P" + std::to_string(i), 1, 1, 1990));
    Running run(full);
    run.app->newEntry();
    QCOMPARE(run.desktop.messages.size(), 1);
    QCOMPARE(run.desktop.messages[0].title, gw::toQt(run.app->language().text(gw::Text::ErrorTitle)));
    QCOMPARE(run.desktop.messages[0].text, gw::toQt(run.app->language().text(gw::Text::ListFull)));
    QVERIFY(run.desktop.messages[0].beepBefore);
    QVERIFY(run.window().isEnabled());
}

void TestCommands::leadTime()
{
    Running run;
    QAction *fifteen = run.action("15");
    QVERIFY(fifteen);
    fifteen->trigger();
    QCOMPARE(run.settingsLine(0), QByteArray("7"));
    for (const char *t : {"0", "1", "2", "3", "4", "5", "10", "15", "20"})
        QCOMPARE(run.action(t)->isChecked(), QString(t) == "15");
}

void TestCommands::toggles()
{
    Running run({}, {{gw::Settings::SoundOn, "1"}, {gw::Settings::UpdateCheckMode, "2"}});
    QAction *sound = run.window().soundAction();
    QAction *update = run.window().updateCheckAction();
    QVERIFY(sound->isChecked());
    QVERIFY(!update->isChecked());

    sound->trigger();
    QVERIFY(!sound->isChecked());
    QCOMPARE(run.settingsLine(1), QByteArray("0"));
    sound->trigger();
    QVERIFY(sound->isChecked());
    QCOMPARE(run.settingsLine(1), QByteArray("1"));

    update->trigger();
    QVERIFY(update->isChecked());
    QCOMPARE(run.settingsLine(11), QByteArray("1"));
    update->trigger();
    QCOMPARE(run.settingsLine(11), QByteArray("2"));
    QVERIFY(run.desktop.startedPrograms.isEmpty()); // ticking it starts no check by itself
}

void TestCommands::colour()
{
    Running run({}, {{gw::Settings::ThemeColour, "255"}});
    run.desktop.colourAnswers.enqueue(std::nullopt);
    const QByteArray before = testsupport::readBytes(run.profile.config());
    run.app->chooseColour();
    QCOMPARE(run.desktop.colourRequests.value(0), QColor(255, 0, 0));
    QCOMPARE(testsupport::readBytes(run.profile.config()), before); // cancelled: nothing written

    run.desktop.colourAnswers.enqueue(QColor(1, 2, 3));
    run.app->chooseColour();
    QCOMPARE(run.settingsLine(7), QByteArray::number(1 + 2 * 256 + 3 * 65536));
}

void TestCommands::soundFile_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("valid") << "/home/me/Music/tune.ogg" << true;
    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("bar in the name") << "/home/me/a|b.ogg" << false;
    QTest::newRow("quote in the name") << "/home/me/a\"b.ogg" << false;
    QTest::newRow("line break in the folder") << "/home/me\n/tune.ogg" << false;
}

void TestCommands::soundFile()
{
    QFETCH(QString, chosen);
    QFETCH(bool, accepted);
    Running run;
    const QByteArray before = testsupport::readBytes(run.profile.config());
    const std::string old = run.app->settings()[gw::Settings::SoundFile];
    run.desktop.fileAnswers.enqueue(chosen);
    run.app->chooseSoundFile();

    QCOMPARE(run.desktop.fileDialogs.size(), 1);
    QCOMPARE(
        run.desktop.fileDialogs[0],
        gw::toQt(run.app->language().text(gw::Text::SoundChooserTitle)) + "\n" +
            gw::toQt(run.app->language().text(gw::Text::SoundFilterPrefix)) +
            "(*.wav,*.ogg,*.flac)|*.wav;*.ogg;*.flac|Microsoft wav (*.wav)|*.wav|Ogg Vorbis (*.ogg)|*.ogg|"
            "FLAC(*.flac)|*.flac");
    QCOMPARE(testsupport::readBytes(run.profile.config()), before); // written with the next write only
    QCOMPARE(QString::fromStdString(run.app->settings()[gw::Settings::SoundFile]),
             accepted ? chosen : QString::fromStdString(old));
    const bool refused = !accepted && !chosen.isEmpty();
    QCOMPARE(run.desktop.messages.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(run.desktop.messages[0].text,
                 gw::toQt(run.app->language().text(gw::Text::SoundFileNameInvalid)));
        QVERIFY(run.desktop.messages[0].beepBefore);
    }
}

void TestCommands::checkerArguments_data()
{
    QTest::addColumn<QString>("languageName");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("English") << "English" << QStringList{"0", "English"};
    QTest::newRow("German") << "Deutsch" << QStringList{"0", "Deutsch"};
    QTest::newRow("no checker language") << "Klingon" << QStringList{"0", "English"};
}

void TestCommands::checkerArguments()
{
    QFETCH(QString, languageName);
    QFETCH(QStringList, arguments);
    Profile profile;
    ProgramFolder program;
    // A Gladwick language the checker does not have.
    testsupport::writeBytes(program.qpath() + "data/language/Klingon.txt",
                            testsupport::readBytes(program.qpath() + "data/language/English.txt"));
    prepareProfile(profile, program, {}, {{gw::Settings::LanguageName, languageName.toStdString()}});
    FakeDesktopServices desktop;
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    Q_EMIT app.mainWindow()->commandRequested(gw::MainWindow::Command::CheckForNewVersion);
    QCOMPARE(desktop.startedPrograms.size(), 1);
    QCOMPARE(desktop.startedPrograms[0].program, program.qpath() + "data/revscout/Corv Revscout");
    QCOMPARE(desktop.startedPrograms[0].arguments, arguments);
    QCOMPARE(desktop.startedPrograms[0].workingFolder, program.qpath() + "data/revscout/");
}

void TestCommands::giftSearch_data()
{
    QTest::addColumn<QString>("shown"); // control 43
    QTest::addColumn<QStringList>("ideas");
    QTest::addColumn<QString>("keywords");

    QTest::newRow("shown idea") << "Buch" << QStringList{"Tee"} << "Buch";
    QTest::newRow("ideas of the table") << "" << QStringList{"Buch", "", "Tee"} << "Buch%20Tee";
    QTest::newRow("no ideas") << "" << QStringList{"", ""} << "geschenk";
    QTest::newRow("one short idea") << "" << QStringList{"CD", ""} << "geschenk";
    QTest::newRow("first four of six")
        << "" << QStringList{"eins", "zwei", "drei", "vier", "fünf", "sechs"} << "eins%20zwei%20drei%20vier";
    QTest::newRow("ampersand and quote") << "Tee & \"Kekse\"" << QStringList{} << "Tee%20%26%20%22Kekse%22";
}

void TestCommands::giftSearch()
{
    QFETCH(QString, shown);
    QFETCH(QStringList, ideas);
    QFETCH(QString, keywords);
    gw::BirthdayList list;
    for (const QString &idea : ideas)
        list.entries.push_back(
            entry("P" + std::to_string(list.entries.size()), 1, 1, 1990, idea.toStdString()));
    // The panel shows an entry whose gift ideas are `shown` (none shown for an empty text).
    if (!shown.isEmpty())
        list.entries.push_back(entry("Shown", 1, 1, 1990, gw::toStored(shown)));
    Running run(list);
    if (!shown.isEmpty())
        run.window().showEntry(list.entryCount() - 1);
    QCOMPARE(entryfixture::detailsOf(run.window()).giftIdeas->text(), shown);
    Q_EMIT run.window().commandRequested(gw::MainWindow::Command::GiftSearch);
    QCOMPARE(run.desktop.openedAddresses.size(), 1);
    QCOMPARE(run.desktop.openedAddresses[0],
             QStringLiteral(GLADWICK_SHOP_ADDRESS) +
                 "/gp/search?ie=UTF8&camp=1638&creative=6742&index=aps&keywords=" + keywords +
                 "&linkCode=ur2&tag=marlpit0k-21");
}

void TestCommands::profileLinks()
{
    gw::BirthdayList list;
    list.entries.push_back(entry("Anna", 1, 1, 1990, ""));
    list.entries[0].facebookLink = "https://social.example/anna";
    list.entries[0].twitterLink = "https://birds.example/anna";
    gw::BirthdayEntry unsafe = entry("Eve", 2, 2, 1990);
    unsafe.facebookLink = "file:///etc/passwd";
    unsafe.googlePlusLink = "/usr/bin/xterm";
    unsafe.twitterLink = "javascript:alert(1)";
    list.entries.push_back(unsafe);
    Running run(list);
    run.window().showEntry(0);
    Q_EMIT run.window().profileLinkActivated(1);
    Q_EMIT run.window().profileLinkActivated(2);
    Q_EMIT run.window().profileLinkActivated(3);
    QCOMPARE(run.desktop.openedAddresses,
             (QStringList{"https://social.example/anna", "https://birds.example/anna"}));

    // Links to a file, a program or a script are not handed to the desktop.
    run.desktop.openedAddresses.clear();
    run.window().showEntry(1);
    for (int k = 1; k <= 3; ++k)
        Q_EMIT run.window().profileLinkActivated(k);
    QVERIFY(run.desktop.openedAddresses.isEmpty());
}

void TestCommands::helpOpensTheInstalledGuide_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("withOwnPage");
    QTest::addColumn<QString>("opened"); // below the program folder
    QTest::newRow("English") << "English" << true << "help/English/help-introduction.html";
    QTest::newRow("Deutsch") << "Deutsch" << true << "help/Deutsch/help-introduction.html";
    QTest::newRow("a language without a page") << "Deutsch" << false << "help/English/help-introduction.html";
}

void TestCommands::helpOpensTheInstalledGuide()
{
    QFETCH(QString, language);
    QFETCH(bool, withOwnPage);
    QFETCH(QString, opened);
    Running run({}, {{gw::Settings::LanguageName, language.toStdString()}});
    const QString page = QStringLiteral("/help-introduction.html");
    QVERIFY(testsupport::writeBytes(run.program.qpath() + "help/English" + page, "<html>"));
    if (withOwnPage)
        QVERIFY(testsupport::writeBytes(run.program.qpath() + "help/" + language + page, "<html>"));
    Q_EMIT run.window().commandRequested(gw::MainWindow::Command::Help);
    if (!QStringLiteral(GLADWICK_HELP_SITE).isEmpty()) {
        // A build that names a help site opens the site instead.
        QCOMPARE(run.desktop.openedAddresses, QStringList{QStringLiteral(GLADWICK_HELP_SITE) + page});
        return;
    }
    QVERIFY(run.desktop.openedAddresses.isEmpty());
    QCOMPARE(run.desktop.openedHelpPages, QStringList{run.program.qpath() + opened});
}

void TestCommands::addressNotOpenedIsShown()
{
    gw::BirthdayList list;
    list.entries.push_back(entry("Anna", 1, 1, 1990));
    list.entries[0].facebookLink = "https://social.example/anna";
    Running run(list);
    run.window().showEntry(0);
    run.desktop.openSucceeds = false;
    Q_EMIT run.window().profileLinkActivated(1);
    QCOMPARE(run.desktop.messages.size(), 1);
    QCOMPARE(run.desktop.messages[0].title, QStringLiteral("Gladwick"));
    QCOMPARE(run.desktop.messages[0].text,
             QStringLiteral("No program could open this address. Is a web browser set up? The address:\n\n"
                            "https://social.example/anna"));
}

void TestCommands::switchLanguage_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestCommands::switchLanguage()
{
    QFETCH(bool, yes);
    Running run(listOf({{"Anna", 3}}));
    run.app->list().entries.push_back(entry("Ben", 2, 2, 2002)); // not yet on disk
    run.desktop.yesNoAnswers.enqueue(yes);
    Q_EMIT run.window().languageChosen("Deutsch");

    QCOMPARE(run.settingsLine(10), QByteArray("Deutsch"));
    QCOMPARE(run.desktop.questions.size(), 1);
    QCOMPARE(run.desktop.questions[0].title, QString("WARNING"));
    QCOMPARE(run.desktop.questions[0].text,
             QString("Gladwick has to be restarted to change the language. Do you wan't to restart, now?"));
    QVERIFY(!run.desktop.questions[0].beepBefore);
    const auto onDisk = gw::loadList(run.profile.list().toStdString());
    QCOMPARE(onDisk->entryCount(), yes ? 2 : 1);
    QCOMPARE(run.app->hasEnded(), yes);
    if (yes) {
        QCOMPARE(run.desktop.startedPrograms.size(), 1);
        QCOMPARE(run.desktop.startedPrograms[0].program, run.program.qpath() + "Gladwick");
        QVERIFY(run.desktop.startedPrograms[0].arguments.isEmpty());
        QCOMPARE(run.desktop.startedPrograms[0].workingFolder, run.program.qpath());
    } else {
        QVERIFY(run.desktop.startedPrograms.isEmpty());
        QVERIFY(run.action("English")->isChecked()); // the tick stays on the old language
    }
}

void TestCommands::aboutWindow()
{
    Running run;
    run.window().placeWindow(0, 0, 650, 355);
    const auto pressLater = [&](const char *button, bool tryClosingFirst) {
        QTimer::singleShot(0, &run.window(), [&run, button, tryClosingFirst] {
            auto *about = run.window().findChild<gw::AboutWindow *>(QStringLiteral("aboutWindow"));
            QVERIFY(about && about->isVisible() && about->isModal());
            QVERIFY(!run.window().isEnabled());
            // Neither closed nor resized meanwhile: its size is fixed.
            QCOMPARE(run.window().minimumSize(), run.window().size());
            QCOMPARE(run.window().maximumSize(), run.window().size());
            // Centred on the screen, frame and all, not over the main window in its corner.
            const QRect screen = about->screen()->availableGeometry();
            QCOMPARE(about->geometry().size(), QSize(280, 210));
            const QRect frame = about->frameGeometry();
            QVERIFY(frame.width() >= 280 && frame.height() >= 210);
            QCOMPARE(about->pos(), screen.center() - QPoint(frame.width() / 2, frame.height() / 2));
            if (tryClosingFirst) {
                about->close();
                QTest::keyClick(about, Qt::Key_Escape);
                QVERIFY(about->isVisible());
                about->grab().save(QDir::tempPath() + "/gladwick-about.png");
            }
            QTest::mouseClick(about->findChild<QPushButton *>(button), Qt::LeftButton);
        });
    };
    const QSize minimum = run.window().minimumSize();
    const QSize maximum = run.window().maximumSize();
    pressLater("aboutCloseButton", true);
    run.app->showAbout();
    QVERIFY(run.desktop.openedAddresses.isEmpty());
    QVERIFY(run.window().isEnabled());
    QCOMPARE(run.window().minimumSize(), minimum);
    QCOMPARE(run.window().maximumSize(), maximum);

    pressLater("aboutWebsiteButton", false);
    run.app->showAbout();
    QCOMPARE(run.desktop.openedAddresses, QStringList{QStringLiteral(GLADWICK_WEBSITE)});
    QVERIFY(run.window().isEnabled());
}

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
