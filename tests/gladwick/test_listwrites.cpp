// When Gladwick writes the list and the settings during a session: after
// every change, merged with what other writers put on disk meanwhile, at the
// session's end, and how a failed write is told.
#include "appfixture.h"
#include "core/files.h"
#include "desktop/singleinstance.h"
#include "desktop/textconv.h"
#include "entryfixture.h"
#include "gladwick/mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>

using namespace appfixture;
using testsupport::FakeDesktopServices;

namespace {

struct Running : RunningApp {
    explicit Running(const gw::BirthdayList &list) : RunningApp(list) {}
    gw::BirthdayList onDisk() const
    {
        return *gw::parseList(testsupport::readBytes(profile.list()).toStdString());
    }
    void writeDisk(const gw::BirthdayList &list)
    {
        QVERIFY(testsupport::writeBytes(profile.list(), QByteArray::fromStdString(gw::formatList(list))));
    }
    void selectName(const QString &name)
    {
        QTreeWidget *view = entryfixture::visibleListOf(*app->mainWindow());
        for (int r = 0; r < view->topLevelItemCount(); ++r) {
            if (view->topLevelItem(r)->text(0) == name)
                view->setCurrentItem(view->topLevelItem(r));
        }
    }
    QString text(gw::Text t) const { return gw::toQt(app->language().text(t)); }
};

gw::BirthdayList threePeople()
{
    gw::BirthdayList list;
    list.entries = {entry("Ada", 1, 2, 1980), entry("Ben", 3, 4, 1981), entry("Cleo", 5, 6, 1982)};
    return list;
}

} // namespace

class TestListWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writtenAfterEachChange();
    void otherWritersKept();
    void mergedFieldByField();
    void failedWriteToldOnce();
    void sessionEndWritesWithoutBox();
    void signalRunsClosePath();
    void endWithModalWindowOpen_data();
    void endWithModalWindowOpen();
    void languageSwitchFreesTheLock();
    void raisedOnCommand();
};

void TestListWrites::writtenAfterEachChange()
{
    Running run(threePeople());
    run.selectName("Ben");
    run.app->deleteSelectedEntry();
    QCOMPARE(run.onDisk().entryCount(), 2);
    run.app->deleteAllEntries();
    QCOMPARE(testsupport::readBytes(run.profile.list()), QByteArray("0\r\n"));
    QVERIFY(run.desktop.messages.isEmpty());
}

void TestListWrites::otherWritersKept()
{
    Running run(threePeople());
    // Meanwhile Reminder dismissed Cleo, and another writer added Dora.
    gw::BirthdayList disk = threePeople();
    disk.entries[2].remindArmed = "0";
    disk.entries.push_back(entry("Dora", 7, 8, 1983));
    run.writeDisk(disk);

    run.selectName("Ada");
    run.app->deleteSelectedEntry();
    gw::BirthdayList expected = disk;
    expected.entries.erase(expected.entries.begin());
    QCOMPARE(run.onDisk(), expected);
    // The list on screen follows the file.
    QCOMPARE(run.app->list(), expected);
    QCOMPARE(entryfixture::visibleListOf(*run.app->mainWindow())->topLevelItemCount(), 3);
}

// Reminder dismissed Ada's birthday and another window changed Ben's phone
// while this one changed Ada's gift ideas and Ben's phone too: each field
// takes the side that changed it, both changed: ours, the file's text kept
// in conflicts.txt. Taking the whole entry brought the dismissed reminder back.
void TestListWrites::mergedFieldByField()
{
    Running run(threePeople());
    gw::BirthdayList disk = threePeople();
    disk.entries[0].remindArmed = "0";
    disk.entries[1].contactField1 = "0123";
    run.writeDisk(disk);
    run.app->list().entries[0].giftIdeas = "a kite";
    run.app->list().entries[1].contactField1 = "0456";

    run.app->commitSession();
    const gw::BirthdayList written = run.onDisk();
    QCOMPARE(written.entryCount(), 3);
    QCOMPARE(written.entries[0].giftIdeas, std::string("a kite"));
    QCOMPARE(written.entries[0].remindArmed, std::string("0"));
    QCOMPARE(written.entries[1].contactField1, std::string("0456"));
    QVERIFY(written.entries[2] == threePeople().entries[2]);
    QVERIFY(run.app->list() == written);
    const QByteArray conflicts = testsupport::readBytes(run.profile.listFileFolder() + "/conflicts.txt");
    QVERIFY2(conflicts.contains("\tBen\tphone\tkept from Gladwick: 0456\tthe file had: 0123\n"),
             conflicts.constData());
    QCOMPARE(conflicts.count('\n'), 1);
}

void TestListWrites::failedWriteToldOnce()
{
    Running run(threePeople());
    // A full disk, as the file-size limit gives it (which holds for root too).
    gw::failWritesPastFileSizeLimit();
    rlimit oldLimit{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &oldLimit) == 0);
    rlimit small = oldLimit;
    small.rlim_cur = 8;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    run.selectName("Ada");
    run.app->deleteSelectedEntry();
    run.selectName("Ben");
    run.app->deleteSelectedEntry();
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);

    // One box for the two failed writes; the list stays in memory, the program runs.
    QCOMPARE(run.desktop.messages.size(), 1);
    QCOMPARE(run.desktop.messages[0].title, run.text(gw::Text::ErrorTitle));
    QCOMPARE(run.desktop.messages[0].text, run.text(gw::Text::ListNotWritten));
    QVERIFY(!run.app->hasEnded());
    QCOMPARE(run.app->list().entryCount(), 1);
    QCOMPARE(run.onDisk().entryCount(), 3);

    // The next change writes them all.
    run.app->deleteAllEntries();
    QCOMPARE(testsupport::readBytes(run.profile.list()), QByteArray("0\r\n"));
    QCOMPARE(run.desktop.messages.size(), 1);
}

void TestListWrites::sessionEndWritesWithoutBox()
{
    Running run(threePeople());
    run.app->mainWindow()->resize(700, 500);
    run.app->list().entries.pop_back(); // a change not written yet
    gw::BirthdayList disk = threePeople();
    disk.entries[0].remindArmed = "0";
    run.writeDisk(disk);

    run.app->commitSession();
    QVERIFY(!run.app->hasEnded());
    QVERIFY(run.desktop.messages.isEmpty());
    const gw::BirthdayList written = run.onDisk();
    QCOMPARE(written.entryCount(), 2);
    QCOMPARE(written.entries[0].remindArmed, std::string("0"));
    const QList<QByteArray> settings = settingsLines(run.profile.config());
    QCOMPARE(settings.size(), 14);
    QCOMPARE(settings[gw::Settings::MainWindowWidth], QByteArray("700\r"));
}

void TestListWrites::signalRunsClosePath()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    prepareProfile(profile, program, threePeople());
    gw::GladwickApp app(optionsFor(program, desktop));
    // Outside the main loop a signal is not this path's to handle.
    app.endBySignal();
    QVERIFY(!app.hasEnded());

    QTimer::singleShot(0, &app, [&app] {
        app.list().entries.pop_back();
        app.endBySignal();
    });
    QCOMPARE(app.run(), 0);
    QVERIFY(app.hasEnded());
    QCOMPARE(gw::parseList(testsupport::readBytes(profile.list()).toStdString())->entryCount(), 2);
    QCOMPARE(settingsLines(profile.config()).size(), 14);
    QVERIFY(desktop.messages.isEmpty());
}

void TestListWrites::endWithModalWindowOpen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("quitEvent"); // the session manager's "die", else SIGHUP
    QTest::addColumn<QStringList>("names");

    const QStringList three{"Ada", "Ben", "Cleo"};
    for (const bool quit : {false, true}) {
        const char *how = quit ? "quit, " : "signal, ";
        QTest::newRow(QByteArray(how + QByteArray("About window"))) << "about" << quit << three;
        QTest::newRow(QByteArray(how + QByteArray("restore window"))) << "restore" << quit << three;
        QTest::newRow(QByteArray(how + QByteArray("editor with a new name")))
            << "editor typed" << quit << QStringList{"Ada", "Ben", "Cleo", "Dora"};
        QTest::newRow(QByteArray(how + QByteArray("editor as it opened"))) << "editor" << quit << three;
        QTest::newRow(QByteArray(how + QByteArray("a box over the editor")))
            << "editor box" << quit << QStringList{"Ada", "Ben", "Cleo", "Dora"};
    }
}

// A logout with a modal window open wrote the list but left Gladwick running:
// the modal windows close (the editor keeping what was typed) and it ends.
void TestListWrites::endWithModalWindowOpen()
{
    QFETCH(QString, window);
    QFETCH(bool, quitEvent);
    QFETCH(QStringList, names);
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    prepareProfile(profile, program, threePeople());
    gw::GladwickApp app(optionsFor(program, desktop));
    bool endedInTime = true;
    QTimer::singleShot(0, &app, [&] {
        QTimer::singleShot(100, &app, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            if (window.startsWith("editor ")) {
                modal->findChild<QLineEdit *>("name")->setText("Dora");
                if (window == "editor box") {
                    // A box of the program's own over the editor.
                    auto *box = new QDialog(modal);
                    box->setAttribute(Qt::WA_DeleteOnClose);
                    box->setModal(true);
                    box->show();
                }
            }
            if (quitEvent)
                QCoreApplication::quit();
            else
                app.endBySignal();
        });
        QTimer::singleShot(10000, &app, [&] {
            endedInTime = false;
            QCoreApplication::exit(1);
        });
        if (window == "about")
            app.showAbout();
        else if (window == "restore")
            app.restoreBackup();
        else
            app.newEntry();
    });
    QCOMPARE(app.run(), 0);
    QVERIFY(endedInTime);
    QVERIFY(app.hasEnded());
    QVERIFY(!QApplication::activeModalWidget());
    const gw::Loaded<gw::BirthdayList> onDisk =
        gw::parseList(testsupport::readBytes(profile.list()).toStdString());
    QVERIFY(onDisk);
    QStringList written;
    for (const gw::BirthdayEntry &e : onDisk->entries)
        written << QString::fromStdString(e.name);
    QCOMPARE(written, names);
    QCOMPARE(settingsLines(profile.config()).size(), 14);
}

void TestListWrites::languageSwitchFreesTheLock()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    prepareProfile(profile, program, threePeople());
    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    gw::GladwickOptions options = optionsFor(program, desktop);
    options.instance = &instance;
    gw::GladwickApp app(std::move(options));
    QVERIFY(app.startUp());
    app.list().entries.pop_back(); // not yet on disk

    desktop.yesNoAnswers.enqueue(true);
    app.switchLanguage("Deutsch");
    QVERIFY(app.hasEnded());
    QCOMPARE(desktop.startedPrograms.size(), 1);
    QCOMPARE(gw::parseList(testsupport::readBytes(profile.list()).toStdString())->entryCount(), 2);
    // The new instance finds the lock free and the socket gone.
    QVERIFY(!instance.holdsLock());
    QVERIFY(!gw::SingleInstance::isRunning());
    gw::SingleInstance next;
    QCOMPARE(next.claim(), gw::SingleInstance::Claim::Ours);
}

void TestListWrites::raisedOnCommand()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    prepareProfile(profile, program, threePeople());
    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    QVERIFY(gw::SingleInstance::isRunning());
    gw::GladwickOptions options = optionsFor(program, desktop);
    options.instance = &instance;
    gw::GladwickApp app(std::move(options));
    QVERIFY(app.startUp());
    app.mainWindow()->showMinimized();

    // A second process would ask from its own thread of control; here a thread stands in.
    std::optional<QByteArray> answer;
    std::optional<QByteArray> unknown;
    QThread *asker = QThread::create([&] {
        answer = gw::SingleInstance::send("raise", 5000);
        unknown = gw::SingleInstance::send("fly", 5000);
    });
    asker->start();
    QTRY_VERIFY_WITH_TIMEOUT(asker->isFinished(), 10000);
    delete asker;
    QCOMPARE(answer, std::optional<QByteArray>("ok\n"));
    QCOMPARE(unknown, std::optional<QByteArray>("unknown\n"));
    QVERIFY(!(app.mainWindow()->windowState() & Qt::WindowMinimized));
    QVERIFY(app.mainWindow()->isVisible());
}

QTEST_MAIN(TestListWrites)
#include "test_listwrites.moc"
