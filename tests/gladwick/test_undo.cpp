// Undoing deletions and the backups the list writes make, driven through the
// real main window with a scripted desktop.
#include "appfixture.h"
#include "desktop/textconv.h"
#include "entryfixture.h"
#include "gladwick/mainwindow.h"
#include "sync/syncstate.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace appfixture;
using testsupport::FakeDesktopServices;

namespace {

struct Running : RunningApp {
    explicit Running(const gw::BirthdayList &list) : RunningApp(list) {}
    gw::MainWindow &window() { return *app->mainWindow(); }
    QAction *undoAction() { return window().findChild<QAction *>("undoAction"); }
    QByteArray listBytes() const { return testsupport::readBytes(profile.list()); }
    void select(int row)
    {
        QTreeWidget *view = entryfixture::visibleListOf(window());
        view->setCurrentItem(view->topLevelItem(row));
    }
    QStringList backups() const
    {
        return QDir(profile.listFileFolder() + "/backups").entryList(QDir::Files, QDir::Name);
    }
};

// Every entry different in every field, with bytes no text codec keeps.
gw::BirthdayList numbered(int count)
{
    gw::BirthdayList list;
    for (int i = 0; i < count; ++i) {
        gw::BirthdayEntry e = entry("P" + std::to_string(i), 1 + i % 28, 1 + i % 12, 1950 + i % 60);
        e.giftIdeas = "idea " + std::to_string(i) + " \xe9\xff";
        e.remindArmed = i % 3 ? "1" : "0";
        e.contactLine2 = std::string(static_cast<std::size_t>(i % 5), 'x');
        list.entries.push_back(e);
    }
    return list;
}

QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deleteAllOf500();
    void deletedRowBackInPlace();
    void manyStepsInOrder();
    void hundredStepsBack();
    void nothingToUndo();
    void undoneDeletionLeavesTheSyncState();
    void refusedPastCapacity();
    void ctrlZ();
    void dailyBackup();
    void backupBeforeDeleteAll();
    void deleteAllWithoutBackup_data();
    void deleteAllWithoutBackup();
};

void TestUndo::deleteAllOf500()
{
    Running run(numbered(500));
    const QByteArray before = run.listBytes();
    run.app->deleteAllEntries();
    QCOMPARE(run.listBytes(), QByteArray("0\r\n"));

    run.app->undo();
    QCOMPARE(run.listBytes(), before);
    QCOMPARE(entryfixture::visibleListOf(run.window())->topLevelItemCount(), 500);
    // The first restored row is selected and shown.
    QTreeWidgetItem *current = entryfixture::visibleListOf(run.window())->currentItem();
    QVERIFY(current);
    QCOMPARE(current->text(0), QString("P0"));
    QCOMPARE(entryfixture::detailsOf(run.window()).name->text(), QString("P0"));
}

void TestUndo::deletedRowBackInPlace()
{
    Running run(numbered(5));
    const QByteArray before = run.listBytes();
    run.select(2);
    run.app->deleteSelectedEntry();
    QCOMPARE(run.app->list().entryCount(), 4);
    QCOMPARE(run.app->list().entries[2].name, std::string("P3"));

    run.app->undo();
    QCOMPARE(run.app->list().entries[2].name, std::string("P2"));
    QCOMPARE(run.listBytes(), before);
    QCOMPARE(entryfixture::visibleListOf(run.window())->currentItem()->text(0), QString("P2"));
    QCOMPARE(entryfixture::detailsOf(run.window()).name->text(), QString("P2"));
}

void TestUndo::manyStepsInOrder()
{
    Running run(numbered(30));
    std::vector<QByteArray> states{run.listBytes()};
    for (int k = 0; k < 25; ++k) {
        run.select((k * 7) % run.app->list().entryCount());
        run.app->deleteSelectedEntry();
        states.push_back(run.listBytes());
    }
    QCOMPARE(run.app->list().entryCount(), 5);
    // Each undo goes back exactly one step.
    for (int k = 24; k >= 0; --k) {
        QVERIFY(run.undoAction()->isEnabled());
        run.app->undo();
        QCOMPARE(run.listBytes(), states[static_cast<std::size_t>(k)]);
    }
    QVERIFY(!run.undoAction()->isEnabled());
}

// The README promises 100 steps: 101 deletions undo back to the list after
// the first, not further.
void TestUndo::hundredStepsBack()
{
    Running run(numbered(120));
    std::vector<QByteArray> states{run.listBytes()};
    for (int k = 0; k < 101; ++k) {
        run.select(0);
        run.app->deleteSelectedEntry();
        states.push_back(run.listBytes());
    }
    for (int k = 0; k < 100; ++k) {
        QVERIFY(run.undoAction()->isEnabled());
        run.app->undo();
    }
    QCOMPARE(run.listBytes(), states[1]);
    QVERIFY(!run.undoAction()->isEnabled());
    run.app->undo();
    QCOMPARE(run.listBytes(), states[1]);
}

// A deletion is remembered for the next sync, which would strip the card;
// undone, it is forgotten again and the person keeps the card.
void TestUndo::undoneDeletionLeavesTheSyncState()
{
    Running run(numbered(3));
    const std::string statePath =
        run.profile.layout().settingsFolder() + "/" + std::string(gw::sync::syncStateFileName);
    gw::sync::SyncState state;
    state.book = "https://dav.example/book/";
    for (const gw::BirthdayEntry &e : run.app->list().entries) {
        gw::sync::SyncRecord r;
        r.href = "/book/" + e.name + ".vcf";
        r.etag = "e";
        r.key = gw::EntryIdentity::of(e);
        r.synced = e;
        state.records.push_back(r);
    }
    QVERIFY(gw::sync::saveSyncState(statePath, state));
    run.select(1);
    run.app->deleteSelectedEntry();
    run.app->undo();
    run.app->closePath();
    const gw::sync::SyncState after = gw::sync::loadSyncState(statePath).state;
    QVERIFY(after.deletions.empty());
    QCOMPARE(after.records.size(), std::size_t(3));
    QVERIFY(std::any_of(after.records.begin(), after.records.end(),
                        [](const gw::sync::SyncRecord &r) { return r.key.name == "P1"; }));
}

void TestUndo::nothingToUndo()
{
    Running run(numbered(3));
    QVERIFY(run.undoAction()->isVisible());
    QVERIFY(!run.undoAction()->isEnabled());
    const auto before = snapshot(run.profile.dir.path());
    run.app->undo();
    QCOMPARE(run.app->list().entryCount(), 3);
    QVERIFY(snapshot(run.profile.dir.path()) == before);
    QVERIFY(run.desktop.messages.isEmpty());

    run.app->deleteSelectedEntry();
    QVERIFY(run.undoAction()->isEnabled());
    run.app->undo();
    QVERIFY(!run.undoAction()->isEnabled());
    run.app->undo(); // once more: nothing left
    QCOMPARE(run.app->list().entryCount(), 3);
}

void TestUndo::refusedPastCapacity()
{
    Running run(numbered(500));
    run.app->deleteSelectedEntry();
    // Meanwhile the list has filled up again.
    run.app->list().entries.push_back(entry("Late", 1, 1, 1990));
    const qsizetype messagesBefore = run.desktop.messages.size();

    run.app->undo();
    QCOMPARE(run.app->list().entryCount(), 500);
    QCOMPARE(run.desktop.messages.size(), messagesBefore + 1);
    QCOMPARE(run.desktop.messages.last().text, gw::toQt(run.app->language().text(gw::Text::ListFull)));
    QVERIFY(run.desktop.messages.last().beepBefore);
    QVERIFY(run.undoAction()->isEnabled()); // still there for later
}

void TestUndo::ctrlZ()
{
    Running run(numbered(4));
    const QByteArray before = run.listBytes();
    run.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&run.window()));
    run.app->deleteAllEntries();
    QTest::keyClick(entryfixture::visibleListOf(run.window()), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(run.listBytes(), before);
}

void TestUndo::dailyBackup()
{
    Running run(numbered(4));
    const QByteArray before = run.listBytes();
    QVERIFY(run.backups().isEmpty());
    run.app->deleteSelectedEntry();
    QCOMPARE(run.backups(), QStringList{"list-" + today() + ".txt"});
    QCOMPARE(testsupport::readBytes(run.profile.listFileFolder() + "/backups/list-" + today() + ".txt"),
             before);

    run.app->deleteSelectedEntry();
    QCOMPARE(run.backups(), QStringList{"list-" + today() + ".txt"});
    QCOMPARE(testsupport::readBytes(run.profile.listFileFolder() + "/backups/list-" + today() + ".txt"),
             before);
}

void TestUndo::backupBeforeDeleteAll()
{
    Running run(numbered(4));
    const QByteArray before = run.listBytes();
    run.app->deleteAllEntries();
    const QStringList names = run.backups();
    QCOMPARE(names.size(), 2);
    QVERIFY(names.contains("list-" + today() + ".txt"));
    const QString timed =
        names.filter(QRegularExpression("^list-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.txt$")).value(0);
    QVERIFY2(!timed.isEmpty(), qPrintable(names.join(' ')));
    QCOMPARE(testsupport::readBytes(run.profile.listFileFolder() + "/backups/" + timed), before);

    // Emptying an empty list keeps no copy: it would only push older backups out.
    run.app->deleteAllEntries();
    QCOMPARE(run.backups().size(), 2);
}

void TestUndo::deleteAllWithoutBackup_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("the user stops") << false;
    QTest::newRow("the user goes on") << true;
}

// A full disk (here: "backups" is a file, which holds for root too) leaves
// no backup: the user is asked before everyone goes.
void TestUndo::deleteAllWithoutBackup()
{
    QFETCH(bool, goOn);
    Running run(numbered(4));
    const QByteArray before = run.listBytes();
    QVERIFY(testsupport::writeBytes(run.profile.listFileFolder() + "/backups", "not a folder"));
    run.desktop.yesNoAnswers.enqueue(goOn);
    run.app->deleteAllEntries();
    QCOMPARE(run.desktop.questions.size(), 1);
    QCOMPARE(run.desktop.questions[0].text,
             "No backup of the list could be written (is the disk full?). Go on without one?");
    QVERIFY(run.desktop.questions[0].beepBefore);
    QCOMPARE(run.listBytes(), goOn ? QByteArray("0\r\n") : before);
    QCOMPARE(run.app->list().entryCount(), goOn ? 0 : 4);
    QCOMPARE(entryfixture::visibleListOf(run.window())->topLevelItemCount(), goOn ? 0 : 4);
}

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
