// The restore window on its own, in both shipped languages, and the restore
// through Gladwick: from the menu and offered when the list cannot be read.
#include "appfixture.h"
#include "core/backups.h"
#include "desktop/textconv.h"
#include "entryfixture.h"
#include "gladwick/restorewindow.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace appfixture;

Q_DECLARE_METATYPE(gw::BirthdayList)
using testsupport::FakeDesktopServices;

namespace {

gw::LanguageTable shippedLanguage(const QString &name)
{
    return *gw::loadLanguage(
        QString(testsupport::stageDir() + "/data/language/" + name + ".txt").toStdString());
}

gw::BirthdayList people(int count, const std::string &prefix = "P")
{
    gw::BirthdayList list;
    for (int i = 0; i < count; ++i)
        list.entries.push_back(entry(prefix + std::to_string(i), 1 + i % 28, 1 + i % 12, 1970 + i));
    return list;
}

// Answers the restore window when it opens: restores the row, or closes it (-1).
void answerRestoreWindow(int row)
{
    QTimer::singleShot(0, [row] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<gw::RestoreWindow *>(w);
            if (!window || !window->isVisible())
                continue;
            if (row < 0) {
                QTest::mouseClick(window->closeButton(), Qt::LeftButton);
                return;
            }
            window->backupList()->setCurrentItem(window->backupList()->topLevelItem(row));
            QTest::mouseClick(window->restoreButton(), Qt::LeftButton);
            return;
        }
        answerRestoreWindow(row); // not open yet
    });
}

} // namespace

class TestRestoreWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rendersInBothLanguages_data();
    void rendersInBothLanguages();
    void unreadableCannotBeChosen();
    void noBackups();
    void previewOfTheChosenBackup_data();
    void previewOfTheChosenBackup();
    void noWithoutAnswer();
    void restoreFromMenu();
    void offeredWhenListUnreadable();
    void fullDiskAtCloseKeepsARescue_data();
    void fullDiskAtCloseKeepsARescue();
};

void TestRestoreWindow::rendersInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("day24");
    QTest::addColumn<QString>("day23");
    QTest::newRow("English") << "English"
                             << "24 Dec 2026"
                             << "23 Dec 2026";
    QTest::newRow("German") << "Deutsch"
                            << "24. Dez 2026"
                            << "23. Dez 2026";
    QTest::newRow("Polish") << "Polski"
                            << "24 gru 2026"
                            << "23 gru 2026";
}

void TestRestoreWindow::rendersInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QString, day24);
    QFETCH(QString, day23);
    QTemporaryDir dir;
    const std::string list = QString(dir.path() + "/list.txt").toStdString();
    QVERIFY(testsupport::writeBytes(QString::fromStdString(list),
                                    QByteArray::fromStdString(gw::formatList(people(12)))));
    QCOMPARE(gw::makeBackup(list, gw::BackupKind::Daily, {2026, 12, 23, 0, 0, 0}).status,
             gw::BackupStatus::Made);
    QCOMPARE(gw::makeBackup(list, gw::BackupKind::BeforeChange, {2026, 12, 24, 23, 59, 59}).status,
             gw::BackupStatus::Made);
    QVERIFY(testsupport::writeBytes(dir.path() + "/backups/list-2026-12-22.txt", "9999\r\n"));
    QCOMPARE(gw::makeBackup(list, gw::BackupKind::Daily, {2026, 12, 24, 0, 0, 0}).status,
             gw::BackupStatus::Made);

    const gw::LanguageTable table = shippedLanguage(language);
    gw::RestoreWindow window(table, gw::listBackups(list));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), gw::toQt(table.text(gw::Text::RestoreWindowTitle)));
    QTreeWidget *rows = window.backupList();
    QCOMPARE(rows->topLevelItemCount(), 4);
    // Newest first: the one before a change late on the 24th, that day's, the 23rd's, the unreadable one.
    QCOMPARE(rows->topLevelItem(0)->text(0), day24);
    QCOMPARE(rows->topLevelItem(0)->text(1), QString("23:59:59"));
    QCOMPARE(rows->topLevelItem(0)->text(2), QString("12"));
    QCOMPARE(rows->topLevelItem(1)->text(0), day24);
    QCOMPARE(rows->topLevelItem(2)->text(0), day23);
    QCOMPARE(rows->topLevelItem(3)->text(2), gw::toQt(table.text(gw::Text::BackupUnreadable)));

    QDir().mkpath(QDir::homePath() + "/renders");
    const QString png = QDir::homePath() + "/renders/restore-window-" + language + ".png";
    QVERIFY(window.grab().save(png));
    qInfo("rendered %s", qPrintable(png));
}

void TestRestoreWindow::unreadableCannotBeChosen()
{
    QTemporaryDir dir;
    const std::string list = QString(dir.path() + "/list.txt").toStdString();
    QVERIFY(testsupport::writeBytes(dir.path() + "/backups/list-2026-12-22.txt", "-1\r\n"));
    gw::RestoreWindow window(shippedLanguage("English"), gw::listBackups(list));
    window.show();
    QTreeWidget *rows = window.backupList();
    QCOMPARE(rows->topLevelItemCount(), 1);
    rows->setCurrentItem(rows->topLevelItem(0));
    QVERIFY(rows->selectedItems().isEmpty());
    QVERIFY(!window.restoreButton()->isEnabled());
    QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
    QVERIFY(!window.chosen());
}

void TestRestoreWindow::noBackups()
{
    gw::RestoreWindow window(shippedLanguage("English"), {});
    window.show();
    QVERIFY(window.findChild<QLabel *>("noBackups")->isVisible());
    QVERIFY(!window.restoreButton()->isEnabled());
}

void TestRestoreWindow::previewOfTheChosenBackup_data()
{
    QTest::addColumn<gw::BirthdayList>("backup");
    QTest::addColumn<QString>("count");      // the People column
    QTest::addColumn<QStringList>("people"); // what the preview lists
    QTest::addColumn<QString>("difference");

    // The list now: Ada, Ben, Cleo.
    gw::BirthdayList mixed;
    mixed.entries = {entry("Ada", 1, 2, 1980), entry("Ben", 3, 4, 1981, "a kite"), entry("Dora", 7, 8, 1990),
                     entry("Emil", 9, 10, 1991)};
    QTest::newRow("more, fewer, changed") << mixed << "4" << QStringList{"Ada", "Ben", "Dora", "Emil"}
                                          << "Compared with the list now: 2 more, 1 fewer, 1 changed.";
    QTest::newRow("empty") << gw::BirthdayList{} << "empty" << QStringList{"This backup holds nobody."}
                           << "Compared with the list now: 0 more, 3 fewer, 0 changed.";
    // Names in a single-byte code page, alike once decoded: told apart by their bytes.
    gw::BirthdayList bytes;
    bytes.entries = {entry("Ada", 1, 2, 1980), entry("Ben", 3, 4, 1981), entry("J\xfcrgen", 5, 6, 1982)};
    QTest::newRow("names differing in one byte")
        << bytes << "3" << QStringList{"Ada", "Ben", gw::toQt(std::string("J\xfcrgen"))}
        << "Compared with the list now: 1 more, 1 fewer, 0 changed.";
}

// One click replaced 19 people with a backup of none: the window shows whom
// the chosen backup holds and what a restore would change.
void TestRestoreWindow::previewOfTheChosenBackup()
{
    QFETCH(gw::BirthdayList, backup);
    QFETCH(QString, count);
    QFETCH(QStringList, people);
    QFETCH(QString, difference);
    QTemporaryDir dir;
    const std::string list = QString(dir.path() + "/list.txt").toStdString();
    QVERIFY(testsupport::writeBytes(QString::fromStdString(list),
                                    QByteArray::fromStdString(gw::formatList(backup))));
    QCOMPARE(gw::makeBackup(list, gw::BackupKind::BeforeChange, {2026, 12, 24, 10, 0, 0}).status,
             gw::BackupStatus::Made);
    gw::BirthdayList current;
    current.entries = {
        entry("Ada", 1, 2, 1980), entry("Ben", 3, 4, 1981),
        entry(QTest::currentDataTag() == QByteArray("names differing in one byte") ? "J\xf6rgen" : "Cleo", 5,
              6, 1982)};
    const gw::LanguageTable table = shippedLanguage("English");
    gw::RestoreWindow window(table, gw::listBackups(list), &current);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.backupList()->topLevelItem(0)->text(2), count);
    QStringList shown;
    for (int r = 0; r < window.peopleList()->count(); ++r)
        shown << window.peopleList()->item(r)->text();
    QCOMPARE(shown, people);
    QCOMPARE(window.differenceLabel()->text(), difference);
    QVERIFY(window.restoreButton()->isEnabled());
    if (QTest::currentDataTag() == QByteArray("more, fewer, changed")) {
        QDir().mkpath(QDir::homePath() + "/renders");
        const QString png = QDir::homePath() + "/renders/restore-window-preview.png";
        QVERIFY(window.grab().save(png));
        qInfo("rendered %s", qPrintable(png));
    }
}

// Restore is asked before it replaces the list; No leaves everything as it was.
void TestRestoreWindow::noWithoutAnswer()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    prepareProfile(profile, program, people(19));
    QVERIFY(
        testsupport::writeBytes(profile.listFileFolder() + "/backups/list-2026-12-20-100000.txt", "0\r\n"));
    const QByteArray original = testsupport::readBytes(profile.list());
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    const QStringList backupsBefore = QDir(profile.listFileFolder() + "/backups").entryList(QDir::Files);

    desktop.yesNoAnswers.enqueue(false);
    answerRestoreWindow(0);
    app.restoreBackup();
    QCOMPARE(desktop.questions.size(), 1);
    QCOMPARE(desktop.questions[0].title, "Restore a backup");
    QCOMPARE(desktop.questions[0].text, "Replace the list of 19 people with this backup of 0 people?");
    QCOMPARE(testsupport::readBytes(profile.list()), original);
    QCOMPARE(app.list().entryCount(), 19);
    QCOMPARE(QDir(profile.listFileFolder() + "/backups").entryList(QDir::Files), backupsBefore);
}

void TestRestoreWindow::restoreFromMenu()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    prepareProfile(profile, program, people(7));
    const QByteArray original = testsupport::readBytes(profile.list());
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    QVERIFY(app.mainWindow()->findChild<QAction *>("restoreBackupAction")->isVisible());

    app.deleteAllEntries(); // backs up the seven first
    const QByteArray emptied = testsupport::readBytes(profile.list());
    QCOMPARE(emptied, QByteArray("0\r\n"));
    const auto before = gw::listBackups(profile.list().toStdString());

    // The newest backup that holds people is the one made before "Delete all".
    int row = 0;
    while (!before[static_cast<std::size_t>(row)].entryCount ||
           *before[static_cast<std::size_t>(row)].entryCount != 7)
        ++row;
    desktop.yesNoAnswers.enqueue(true);
    answerRestoreWindow(row);
    app.restoreBackup();

    QCOMPARE(desktop.questions.last().text, "Replace the list of 0 people with this backup of 7 people?");
    QCOMPARE(testsupport::readBytes(profile.list()), original);
    QCOMPARE(app.list().entryCount(), 7);
    QCOMPARE(entryfixture::visibleListOf(*app.mainWindow())->topLevelItemCount(), 7);
    QCOMPARE(desktop.messages.last().text, gw::toQt(app.language().text(gw::Text::BackupRestored)).arg(7));
    // The list as it was before the restore (empty) was backed up first.
    const auto after = gw::listBackups(profile.list().toStdString());
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY(std::any_of(after.begin(), after.end(), [&](const gw::BackupInfo &b) {
        return b.entryCount == 0 && testsupport::readBytes(QString::fromStdString(b.path)) == emptied;
    }));

    // Closed without a choice: nothing changes.
    answerRestoreWindow(-1);
    app.restoreBackup();
    QCOMPARE(testsupport::readBytes(profile.list()), original);
}

void TestRestoreWindow::offeredWhenListUnreadable()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    prepareProfile(profile, program, people(3));
    const QByteArray good = testsupport::readBytes(profile.list());
    QCOMPARE(
        gw::makeBackup(profile.list().toStdString(), gw::BackupKind::Daily, {2026, 12, 20, 0, 0, 0}).status,
        gw::BackupStatus::Made);
    QVERIFY(testsupport::writeBytes(profile.list(), "-5\r\nbroken"));

    desktop.yesNoAnswers.enqueue(true);
    desktop.yesNoAnswers.enqueue(true);
    answerRestoreWindow(0);
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(!app.startUp());

    const gw::LanguageTable &language = app.language();
    QCOMPARE(desktop.messages.first().text, gw::toQt(language.text(gw::Text::ListUnreadable)));
    QCOMPARE(desktop.questions.size(), 2);
    QCOMPARE(desktop.questions.first().text, gw::toQt(language.text(gw::Text::RestoreOffer)));
    QCOMPARE(desktop.questions.last().text, "Replace the unreadable list with this backup of 3 people?");
    QCOMPARE(testsupport::readBytes(profile.list()), good);
    QCOMPARE(desktop.messages.last().text, gw::toQt(language.text(gw::Text::BackupRestored)).arg(3));
    // The unreadable file was kept as a backup of its own.
    const auto backups = gw::listBackups(profile.list().toStdString());
    QVERIFY(
        std::any_of(backups.begin(), backups.end(), [](const gw::BackupInfo &b) { return !b.entryCount; }));
}

void TestRestoreWindow::fullDiskAtCloseKeepsARescue_data()
{
    QTest::addColumn<bool>("takeIn");
    QTest::newRow("taken in at the next start") << true;
    QTest::newRow("kept among the backups") << false;
}

// A full disk at close threw the entries added that run away: the close
// offers to try again, then keeps the list in the settings folder, and the
// next start shows it as the restore window shows a backup.
void TestRestoreWindow::fullDiskAtCloseKeepsARescue()
{
    QFETCH(bool, takeIn);
    Profile profile;
    ProgramFolder program;
    prepareProfile(profile, program, people(3));
    const QByteArray three = testsupport::readBytes(profile.list());
    const QString rescue = QFileInfo(profile.config()).path() + "/rescued-list.txt";
    {
        FakeDesktopServices desktop;
        gw::GladwickApp app(optionsFor(program, desktop));
        QVERIFY(app.startUp());
        app.list().entries.push_back(entry("Dora", 7, 8, 1990)); // added this run
        // The list's place takes no file any more.
        QVERIFY(QFile::remove(profile.list()));
        QVERIFY(QDir().mkdir(profile.list()));
        desktop.yesNoAnswers << true << false; // try again; then the rescue file
        app.closePath();
        QVERIFY(app.hasEnded());
        QCOMPARE(desktop.questions.size(), 2);
        QCOMPARE(desktop.questions[1].text, gw::toQt(app.language().text(gw::Text::CloseSaveFailed)));
        QCOMPARE(desktop.messages.last().text,
                 "The birthday list was kept in " + rescue + ". Gladwick takes it in at its next start.");
        const auto kept = gw::parseList(testsupport::readBytes(rescue).toStdString());
        QVERIFY(kept);
        QCOMPARE(kept->entryCount(), 4);
        QCOMPARE(kept->entries[3].name, std::string("Dora"));
    }
    QVERIFY(QDir().rmdir(profile.list()));
    QVERIFY(testsupport::writeBytes(profile.list(), three));

    FakeDesktopServices desktop;
    desktop.yesNoAnswers.enqueue(true); // replace the list of 3 with the 4
    answerRestoreWindow(takeIn ? 0 : -1);
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    QVERIFY(!QFileInfo::exists(rescue));
    const auto backups = gw::listBackups(profile.list().toStdString());
    if (takeIn) {
        QCOMPARE(desktop.questions.size(), 1);
        QCOMPARE(desktop.questions[0].text, "Replace the list of 3 people with this backup of 4 people?");
        QCOMPARE(app.list().entryCount(), 4);
        QCOMPARE(gw::parseList(testsupport::readBytes(profile.list()).toStdString())->entryCount(), 4);
        QVERIFY(std::any_of(backups.begin(), backups.end(), [&](const gw::BackupInfo &b) {
            return testsupport::readBytes(QString::fromStdString(b.path)) == three;
        }));
    } else {
        QVERIFY(desktop.questions.isEmpty());
        QCOMPARE(app.list().entryCount(), 3);
        QVERIFY(std::any_of(backups.begin(), backups.end(),
                            [&](const gw::BackupInfo &b) { return b.entryCount == 4; }));
    }
}

QTEST_MAIN(TestRestoreWindow)
#include "test_restorewindow.moc"
