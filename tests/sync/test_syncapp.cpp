// Gladwick's own use of the sync, in-process against a real Radicale: the
// sync at start in the background, edits made while a sync runs, a pull that
// arrives under an open window (and one under the sync window, which it
// does not wait for), the close path and its 10 s, and
// `gladwick --sync` asking the running window. The password lives in a real
// secret store (gnome-keyring in a private D-Bus session this test starts).
// Between Gladwick and Radicale sits a gate the test opens and closes, so a
// sync is held as long as a case needs it to run, or never answered at all.

#include "../gladwick/appfixture.h"
#include "radicaleserver.h"
#include "syncprofile.h"

#include "desktop/appconfig.h"
#include "desktop/singleinstance.h"
#include "gladwick/aboutwindow.h"
#include "gladwick/entryeditor.h"
#include "sync/syncstate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace gw;
using appfixture::entry;

namespace {

const QString user = QStringLiteral("anna");
const QString password = QStringLiteral("secret");
constexpr char insideSession[] = "GLADWICK_TEST_SECRET_SESSION";

// A TCP relay to the server that holds what the client sends while it is
// shut, and sends it on when opened.
class Relay : public QObject {
public:
    explicit Relay(quint16 upstream) : upstream_(upstream)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = server_.nextPendingConnection())
                relay(client);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    void setOpen(bool open)
    {
        open_ = open;
        if (open)
            for (const auto &flush : held_)
                flush();
        held_.clear();
    }
    std::atomic<int> connections = 0;

private:
    void relay(QTcpSocket *client)
    {
        ++connections;
        client->setParent(this);
        auto *server = new QTcpSocket(client);
        server->connectToHost(QHostAddress::LocalHost, upstream_);
        const auto send = [client = QPointer<QTcpSocket>(client), server = QPointer<QTcpSocket>(server)] {
            if (client && server && server->state() == QAbstractSocket::ConnectedState)
                server->write(client->readAll());
        };
        const auto forward = [this, send] {
            if (open_)
                send();
            else
                held_.push_back(send);
        };
        connect(client, &QTcpSocket::readyRead, this, forward);
        connect(server, &QTcpSocket::connected, this, forward);
        connect(server, &QTcpSocket::readyRead, this, [client, server] { client->write(server->readAll()); });
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::errorOccurred, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    QTcpServer server_;
    quint16 upstream_;
    bool open_ = true;
    std::vector<std::function<void()>> held_;
};

// The relay in a thread of its own: it goes on while Gladwick's close path
// blocks the test's thread.
class Gate : public QThread {
public:
    explicit Gate(quint16 upstream) : upstream_(upstream)
    {
        start();
        ready_.acquire();
    }
    ~Gate() override
    {
        quit();
        wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_)); }
    void setOpen(bool open)
    {
        QMetaObject::invokeMethod(
            relay_, [this, open] { relay_->setOpen(open); }, Qt::BlockingQueuedConnection);
    }
    int connections() const { return relay_->connections; }

protected:
    void run() override
    {
        Relay relay(upstream_);
        relay_ = &relay;
        port_ = relay.port();
        ready_.release();
        exec();
    }

private:
    quint16 upstream_;
    Relay *relay_ = nullptr;
    quint16 port_ = 0;
    QSemaphore ready_;
};

// `gladwick --sync` with no window running: it syncs by itself.
void commandLineSync(QProcess &process)
{
    process.start(testsupport::stageDir() + "/gladwick", {"--sync"});
    QVERIFY(process.waitForStarted());
}

template <class W> W *child(QObject *parent, const char *name)
{
    W *widget = parent ? parent->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// Runs `then` inside the next modal window (an editor, About) once it is open.
void whenModalOpens(std::function<void(QWidget *)> then)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, then = std::move(then)] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            then(modal);
        }
    });
    poll->start();
}

QStringList namesOf(const BirthdayList &list)
{
    QStringList names;
    for (const BirthdayEntry &e : list.entries)
        names << QString::fromStdString(e.name);
    return names;
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// One user profile of Gladwick, set up for the book behind the gate.
struct SyncedApp {
    appfixture::Profile profile;
    appfixture::ProgramFolder program;
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<GladwickApp> app;

    SyncedApp(const BirthdayList &list, const QUrl &server, const QUrl &book, bool autoSync)
    {
        appfixture::prepareProfile(profile, program, list);
        // The copied program lost its mode bits.
        QFile::setPermissions(program.qpath() + "data/gladwick-sync",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppConfig config = AppConfig::ofProfile(profile.layout());
        config.setSyncUrl(server.toString());
        config.setSyncUser(user);
        config.setSyncBook(book.toString());
        config.setAutoSync(autoSync);
    }
    bool start(SingleInstance *instance = nullptr)
    {
        GladwickOptions options = appfixture::optionsFor(program, desktop);
        options.instance = instance;
        app = std::make_unique<GladwickApp>(std::move(options));
        return app->startUp();
    }
    BirthdayList listOnDisk() const { return *loadList(profile.layout().listFile()); }
    QString statePath() const
    {
        return QString::fromStdString(profile.layout().settingsFolder() + "/" +
                                      std::string(sync::syncStateFileName));
    }
    QString stateCopyPath() const
    {
        return QString::fromStdString(sync::unreadableStateCopy(statePath().toStdString()));
    }
    sync::SyncState state() const
    {
        return sync::loadSyncState(profile.layout().settingsFolder() + "/" +
                                   std::string(sync::syncStateFileName))
            .state;
    }
    void select(const std::string &name)
    {
        const auto index = findEntryByName(app->list(), name);
        QVERIFY(index);
        app->mainWindow()->setCurrentTab(0);
        app->mainWindow()->fillAllList();
        app->mainWindow()->selectEntry(*index);
    }
    // The editor on the named entry (empty: a new one), filled by `fill`, saved.
    void edit(const std::string &name, std::function<void(QWidget *)> fill)
    {
        whenModalOpens([fill = std::move(fill)](QWidget *editor) {
            fill(editor);
            QTest::mouseClick(child<QPushButton>(editor, "save"), Qt::LeftButton);
        });
        if (name.empty()) {
            app->newEntry();
        } else {
            select(name);
            app->editEntry();
        }
    }
    // A new entry typed into the editor.
    void add(const QString &name, const QString &day, const QString &month, const QString &year)
    {
        edit({}, [=](QWidget *editor) {
            child<QLineEdit>(editor, "name")->setText(name);
            child<QLineEdit>(editor, "birthDay")->setText(day);
            child<QLineEdit>(editor, "birthMonth")->setText(month);
            child<QLineEdit>(editor, "birthYear")->setText(year);
        });
    }
    bool waitForSync(int ms = 60000)
    {
        return QTest::qWaitFor([this] { return !app->syncRunning(); }, ms);
    }
    // Started, and its first sync done.
    bool startAndSync() { return start() && app->startSync() && waitForSync(); }
};

} // namespace

class TestSyncApp : public QObject {
    Q_OBJECT

    RadicaleServer radicale;
    std::unique_ptr<Gate> gate;
    int books = 0;
    QUrl book;       // as Gladwick reaches it, through the gate
    QUrl directBook; // as the other client reaches it

    SyncProfile phone() const { return SyncProfile(radicale.url(), directBook, user, password); }
    // What the book holds, as another computer pulls it.
    QStringList namesOnServer() const
    {
        SyncProfile other = phone();
        const sync::SyncOutcome out = other.sync();
        if (out.status != sync::SyncOutcome::Status::Done)
            qWarning("the other client's sync failed");
        return sorted(namesOf(other.list()));
    }
    int cardsOnServer() const
    {
        const QString folder =
            radicale.storageFolder() + QStringLiteral("/collection-root/%1/book%2").arg(user).arg(books);
        return int(QDir(folder).entryList({"*.vcf"}, QDir::Files).size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable(insideSession) != QLatin1String("keyring"))
            QSKIP("runs inside the test's own keyring session");
        radicale.addUser(user, password);
        QVERIFY2(radicale.start(), qPrintable(radicale.log()));
        gate = std::make_unique<Gate>(quint16(radicale.port()));
        // The password in the secret store, as the sync window leaves it.
        QProcess store;
        store.start(testsupport::stageDir() + "/data/gladwick-sync",
                    {"--store-password", gate->url().toString(), user});
        store.write(password.toUtf8() + '\n');
        store.closeWriteChannel();
        QVERIFY(store.waitForFinished(30000));
        QVERIFY2(store.exitCode() == 0, store.readAllStandardError().constData());
    }

    void init()
    {
        gate->setOpen(true);
        const QString segment = QStringLiteral("book%1").arg(++books);
        QVERIFY(radicale.makeBook(user, password, segment, segment));
        book = gate->url().resolved(QUrl(QStringLiteral("/%1/%2/").arg(user, segment)));
        directBook = radicale.url().resolved(QUrl(QStringLiteral("/%1/%2/").arg(user, segment)));
    }

    void syncAtStartRunsBehindTheShownWindow()
    {
        SyncProfile other = phone();
        QVERIFY(other.setList({{entry("Carla", 3, 3, 1975)}}));
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);

        gate->setOpen(false);
        SyncedApp run({{entry("Anna", 1, 1, 1980)}}, gate->url(), book, true);
        QVERIFY(run.start());
        MainWindow *window = run.app->mainWindow();
        QVERIFY(window->isVisible());
        const QString title = window->windowTitle();
        // Started once the main loop runs; the window's title says so.
        QTRY_VERIFY(run.app->syncRunning());
        QVERIFY(window->windowTitle().startsWith(title));
        QVERIFY(window->windowTitle().endsWith(
            QString::fromStdString(run.app->language().text(Text::SyncTitleRunning))));

        // The window answers while the sync waits for the server.
        QTest::qWait(300);
        QVERIFY(run.app->syncRunning());
        run.select("Anna");
        QCOMPARE(window->selectedEntryIndex(), std::optional<int>(0));

        gate->setOpen(true);
        QVERIFY(run.waitForSync());
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(sorted(namesOf(run.app->list())), (QStringList{"Anna", "Carla"}));
        QCOMPARE(child<QTreeWidget>(window, "list0")->topLevelItemCount(), 2);
        QCOMPARE(sorted(namesOf(run.listOnDisk())), (QStringList{"Anna", "Carla"}));
        QCOMPARE(namesOnServer(), (QStringList{"Anna", "Carla"}));
    }

    void deletionsAndRenamesWhileASyncRunsAreKept()
    {
        // Synced once: five people, five cards; another client adds a sixth
        // and gives Dora an e-mail address.
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970), entry("Carla", 3, 3, 1975),
                        entry("Dora", 4, 4, 1990), entry("Emil", 5, 5, 1985)}},
                      gate->url(), book, false);
        QVERIFY(run.start());
        QVERIFY(run.app->startSync());
        QVERIFY(run.waitForSync());
        QCOMPARE(cardsOnServer(), 5);
        SyncProfile other = phone();
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);
        QVERIFY(other.setList([&] {
            BirthdayList l = other.list();
            l.entries.push_back(entry("Fritz", 6, 6, 1966));
            return l;
        }()));
        const auto doraThere = findEntryByName(other.list(), "Dora");
        QVERIFY(doraThere);
        BirthdayEntry withMail = other.list().entries[std::size_t(*doraThere)];
        withMail.contactField2 = "dora@example.org";
        QVERIFY(other.edit(*doraThere, withMail));
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);

        // The next sync is held at the server while the user deletes Bert,
        // renames Carla, gives Dora a phone number and adds Gerd.
        gate->setOpen(false);
        QVERIFY(run.app->startSync());
        QTRY_VERIFY(gate->connections() > 0);
        run.select("Bert");
        run.app->deleteSelectedEntry();
        run.edit("Carla", [](QWidget *editor) { child<QLineEdit>(editor, "name")->setText("Clara"); });
        run.edit("Dora", [](QWidget *editor) { child<QLineEdit>(editor, "contactField1")->setText("555"); });
        run.add("Gerd", "7", "7", "1977");
        QVERIFY(run.app->syncRunning());
        gate->setOpen(true);
        QVERIFY(run.waitForSync());

        // The pull (Fritz) and every edit, on screen and on disk.
        const QStringList expected{"Anna", "Clara", "Dora", "Emil", "Fritz", "Gerd"};
        QCOMPARE(sorted(namesOf(run.app->list())), expected);
        QCOMPARE(sorted(namesOf(run.listOnDisk())), expected);
        const auto dora = findEntryByName(run.listOnDisk(), "Dora");
        QVERIFY(dora);
        // Dora changed on both sides, in different fields: both kept.
        QCOMPARE(run.listOnDisk().entries[std::size_t(*dora)].contactField1, std::string("555"));
        QCOMPARE(run.listOnDisk().entries[std::size_t(*dora)].contactField2, std::string("dora@example.org"));
        // The state knows Bert's deletion and Clara's new name.
        const sync::SyncState state = run.state();
        QCOMPARE(state.deletions.size(), std::size_t(1));
        QCOMPARE(state.deletions[0].key.name, std::string("Bert"));

        // The next sync takes Bert's birthday off his card, moves Carla's card
        // to Clara and pushes the rest; nothing comes twice.
        QVERIFY(run.app->startSync());
        QVERIFY(run.waitForSync());
        QCOMPARE(sorted(namesOf(run.app->list())), expected);
        QCOMPARE(namesOnServer(), expected);
        QCOMPARE(cardsOnServer(), 6); // Bert's card held only what Gladwick wrote
        QVERIFY(run.state().deletions.empty());
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);
        const BirthdayList there = other.list();
        QCOMPARE(there.entries[std::size_t(*findEntryByName(there, "Dora"))].contactField1,
                 std::string("555"));
        QCOMPARE(there.entries[std::size_t(*findEntryByName(there, "Dora"))].contactField2,
                 std::string("dora@example.org"));
        QCOMPARE(run.state().records.size(), std::size_t(6));
        // And one more changes nothing.
        QVERIFY(run.app->startSync());
        QVERIFY(run.waitForSync());
        QCOMPARE(sorted(namesOf(run.listOnDisk())), expected);
        QCOMPARE(cardsOnServer(), 6);
    }

    void renameWhileTheSyncPullsThatPersonIsOneEntry()
    {
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970)}}, gate->url(), book, false);
        QVERIFY(run.startAndSync());
        // Elsewhere Bert gets a phone number; here he is renamed while the sync that pulls it is held.
        SyncProfile other = phone();
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);
        const auto bert = findEntryByName(other.list(), "Bert");
        QVERIFY(bert);
        BirthdayEntry withPhone = other.list().entries[std::size_t(*bert)];
        withPhone.contactField1 = "555";
        QVERIFY(other.edit(*bert, withPhone));
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);

        gate->setOpen(false);
        QVERIFY(run.app->startSync());
        QTRY_VERIFY(gate->connections() > 0);
        run.edit("Bert", [](QWidget *editor) { child<QLineEdit>(editor, "name")->setText("Berti"); });
        gate->setOpen(true);
        QVERIFY(run.waitForSync());
        const BirthdayList onDisk = run.listOnDisk();
        QCOMPARE(namesOf(onDisk), (QStringList{"Anna", "Berti"}));
        QCOMPARE(onDisk.entries[1].contactField1, std::string("555"));
        QCOMPARE(namesOf(run.app->list()), (QStringList{"Anna", "Berti"}));

        // The next sync moves Bert's card to Berti; nothing comes twice.
        QVERIFY(run.app->startSync());
        QVERIFY(run.waitForSync());
        QCOMPARE(namesOf(run.listOnDisk()), (QStringList{"Anna", "Berti"}));
        QCOMPARE(namesOnServer(), (QStringList{"Anna", "Berti"}));
        QCOMPARE(cardsOnServer(), 2);
    }

    void pullWaitsForTheOpenWindow_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("About") << false;
        QTest::newRow("entry editor") << true;
    }
    void pullWaitsForTheOpenWindow()
    {
        QFETCH(bool, editor);
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970)}}, gate->url(), book, false);
        QVERIFY(run.startAndSync());
        // Another client renames Anna and adds Carla at the top of the list's order.
        SyncProfile other = phone();
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);
        const auto anna = findEntryByName(other.list(), "Anna");
        QVERIFY(anna);
        BirthdayEntry anne = other.list().entries[std::size_t(*anna)];
        anne.name = "Anne";
        QVERIFY(other.edit(*anna, anne));
        BirthdayList theirs = other.list();
        theirs.entries.insert(theirs.entries.begin(), entry("Carla", 3, 3, 1975));
        QVERIFY(other.setList(theirs));
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);

        gate->setOpen(false);
        QVERIFY(run.app->startSync());
        bool pulled = false;
        QStringList namesUnder;
        int rowsUnder = 0;
        whenModalOpens([&](QWidget *modal) {
            // The pull arrives under the open window and waits.
            gate->setOpen(true);
            pulled = run.waitForSync();
            QTest::qWait(500);
            namesUnder = sorted(namesOf(run.app->list()));
            rowsUnder = child<QTreeWidget>(run.app->mainWindow(), "list0")->topLevelItemCount();
            if (!editor) {
                QTest::mouseClick(child<QPushButton>(modal, "aboutCloseButton"), Qt::LeftButton);
                return;
            }
            child<QLineEdit>(modal, "giftIdeas")->setText("Book");
            QTest::mouseClick(child<QPushButton>(modal, "save"), Qt::LeftButton);
        });
        if (editor) {
            run.select("Bert");
            run.app->editEntry();
        } else {
            run.app->showAbout();
        }
        QVERIFY(pulled);
        QCOMPARE(namesUnder, (QStringList{"Anna", "Bert"}));
        QCOMPARE(rowsUnder, 2);
        // Taken in once the window is closed; the editor's save went to Bert.
        QTRY_COMPARE(sorted(namesOf(run.app->list())), (QStringList{"Anne", "Bert", "Carla"}));
        QCOMPARE(child<QTreeWidget>(run.app->mainWindow(), "list0")->topLevelItemCount(), 3);
        const BirthdayList onDisk = run.listOnDisk();
        QCOMPARE(sorted(namesOf(onDisk)), (QStringList{"Anne", "Bert", "Carla"}));
        for (const BirthdayEntry &e : onDisk.entries)
            QCOMPARE(e.giftIdeas, std::string(editor && e.name == "Bert" ? "Book" : ""));
    }

    void failureNobodyWatchedIsToldInTheTitle()
    {
        // The sync at start finds the book gone: the title says the list is not
        // synced until the sync window, opened later, shows why.
        const QUrl gone = gate->url().resolved(QUrl(QStringLiteral("/%1/gone/").arg(user)));
        SyncedApp run({{entry("Anna", 1, 1, 1980)}}, gate->url(), gone, true);
        QVERIFY(run.start());
        MainWindow *window = run.app->mainWindow();
        const QString title = window->windowTitle();
        QTRY_VERIFY(run.app->syncRunning());
        QVERIFY(run.waitForSync());
        const LanguageTable &language = run.app->language();
        QCOMPARE(window->windowTitle(), title + QStringLiteral(" \u2013 ") +
                                            QString::fromStdString(language.text(Text::SyncTitleFailed)));

        QString shown;
        whenModalOpens([&](QWidget *syncWindow) {
            shown = child<QLabel>(syncWindow, "syncStatus")->text();
            QTest::mouseClick(child<QPushButton>(syncWindow, "syncClose"), Qt::LeftButton);
        });
        run.app->syncAddressBook();
        const QString bookGone = QString::fromStdString(language.text(Text::SyncFaultBookGone));
        QVERIFY2(shown.contains(bookGone.left(bookGone.indexOf(u'%'))), qPrintable(shown));
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(namesOf(run.listOnDisk()), (QStringList{"Anna"}));
    }

    void pullUnderTheSyncWindowReachesTheList()
    {
        // The sync window holds nothing of the list: "Sync now" fills the lists behind it at once.
        SyncProfile other = phone();
        QVERIFY(other.setList({{entry("Carla", 3, 3, 1975)}}));
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);
        SyncedApp run({{entry("Anna", 1, 1, 1980)}}, gate->url(), book, false);
        QVERIFY(run.start());
        bool filled = false;
        whenModalOpens([&](QWidget *window) {
            child<QLineEdit>(window, "syncPassword")->setText(password);
            QTest::mouseClick(child<QPushButton>(window, "syncNow"), Qt::LeftButton);
            filled = QTest::qWaitFor(
                [&] {
                    return run.app->list().entryCount() == 2 &&
                           child<QTreeWidget>(run.app->mainWindow(), "list0")->topLevelItemCount() == 2;
                },
                60000);
            QTest::mouseClick(child<QPushButton>(window, "syncClose"), Qt::LeftButton);
        });
        run.app->syncAddressBook();
        QVERIFY(filled);
        QCOMPARE(sorted(namesOf(run.app->list())), (QStringList{"Anna", "Carla"}));
    }

    void closeWritesTheListThenPushes()
    {
        SyncedApp run({{entry("Anna", 1, 1, 1980)}}, gate->url(), book, true);
        QVERIFY(run.start());
        QTRY_VERIFY(run.app->syncRunning());
        QVERIFY(run.waitForSync());
        run.add("Bert", "2", "2", "1970");
        run.app->closePath();
        QVERIFY(run.app->hasEnded());
        QCOMPARE(namesOf(run.listOnDisk()), (QStringList{"Anna", "Bert"}));
        QCOMPARE(namesOnServer(), (QStringList{"Anna", "Bert"}));
        QCOMPARE(run.state().records.size(), std::size_t(2));
    }

    void closeStopsWaitingForAServerThatDoesNotAnswer()
    {
        SyncedApp run({{entry("Anna", 1, 1, 1980)}}, gate->url(), book, true);
        QVERIFY(run.start());
        QTRY_VERIFY(run.app->syncRunning());
        QVERIFY(run.waitForSync());
        QCOMPARE(namesOnServer(), (QStringList{"Anna"}));
        const sync::SyncState synced = run.state();

        // The server stops answering: the sync at close is given up within its
        // time, the list written before it.
        gate->setOpen(false);
        run.add("Bert", "2", "2", "1970");
        run.app->closePath();
        QVERIFY(run.app->hasEnded());
        QVERIFY(!run.app->syncRunning());
        QCOMPARE(namesOf(run.listOnDisk()), (QStringList{"Anna", "Bert"}));
        QCOMPARE(run.state(), synced);
        QCOMPARE(namesOnServer(), (QStringList{"Anna"}));

        // The rest goes at the next start.
        gate->setOpen(true);
        run.app.reset();
        QVERIFY(run.start());
        QTRY_VERIFY(run.app->syncRunning());
        QVERIFY(run.waitForSync());
        QCOMPARE(namesOnServer(), (QStringList{"Anna", "Bert"}));
        QCOMPARE(cardsOnServer(), 2);
    }

    void commandLineSyncKeepsWhatWasWrittenMeanwhile()
    {
        // No window runs: `gladwick --sync` syncs by itself (a timer, a script).
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970), entry("Carla", 3, 3, 1975),
                        entry("Dora", 4, 4, 1990), entry("Emil", 5, 5, 1985)}},
                      gate->url(), book, false);
        const std::string listFile = run.profile.layout().listFile();
        const std::string conflictsFile = listFile.substr(0, listFile.rfind('/') + 1) + "conflicts.txt";
        const auto ends = [](QProcess &process, const std::string &output) {
            QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 60000);
            QCOMPARE(process.readAllStandardError(), QByteArray());
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(process.readAllStandardOutput(), QByteArray::fromStdString(output));
        };
        QProcess first;
        commandLineSync(first);
        ends(first, "pulled 0 new, 0 changed; pushed 5 new, 0 changed; removed 0 here, 0 on the server; 0 "
                    "conflicts\n");

        // Elsewhere Anna gets a phone number, Dora an e-mail address, and Fritz is added.
        SyncProfile other = phone();
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);
        for (const auto &[name, field, value] :
             {std::tuple{"Anna", 7, "555"}, {"Dora", 8, "dora@example.org"}}) {
            const auto at = findEntryByName(other.list(), name);
            QVERIFY(at);
            BirthdayEntry changed = other.list().entries[std::size_t(*at)];
            changed.field(field) = value;
            QVERIFY(other.edit(*at, changed));
        }
        BirthdayList theirs = other.list();
        theirs.entries.push_back(entry("Fritz", 6, 6, 1966));
        QVERIFY(other.setList(theirs));
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);

        // The next sync is held at the server; meanwhile Reminder is told not
        // to remind of Anna again, Anna gets another phone number and Carla a
        // gift idea by hand, and Dora (whom the pull changes) and Emil (whom
        // it does not) are deleted in the file.
        gate->setOpen(false);
        const int before = gate->connections();
        QProcess held;
        commandLineSync(held);
        QTRY_VERIFY_WITH_TIMEOUT(gate->connections() > before, 30000);
        BirthdayList meanwhile = run.listOnDisk();
        meanwhile.entries[0].remindArmed = "0";
        meanwhile.entries[0].contactField1 = "444";
        meanwhile.entries[2].giftIdeas = "Tea";
        meanwhile.entries.erase(meanwhile.entries.begin() + 3, meanwhile.entries.begin() + 5);
        QVERIFY(saveList(listFile, meanwhile));
        gate->setOpen(true);
        ends(held,
             "pulled 1 new, 2 changed; pushed 0 new, 0 changed; removed 0 here, 0 on the server; 1 "
             "conflicts\nBoth sides changed the same field: the server's values were kept, Gladwick's are "
             "in " +
                 conflictsFile + "\n");

        // Both writes kept and the pull applied; Dora stays, changed by the pull.
        const BirthdayList merged = run.listOnDisk();
        QCOMPARE(namesOf(merged), (QStringList{"Anna", "Bert", "Carla", "Dora", "Fritz"}));
        QCOMPARE(merged.entries[0].remindArmed, std::string("0"));
        QCOMPARE(merged.entries[0].contactField1, std::string("555"));
        QCOMPARE(merged.entries[1].remindArmed, std::string("1"));
        QCOMPARE(merged.entries[2].giftIdeas, std::string("Tea"));
        QCOMPARE(merged.entries[3].contactField2, std::string("dora@example.org"));
        // Anna's phone changed on both sides: the server's number, the other one in the conflicts.
        QVERIFY(testsupport::readBytes(QString::fromStdString(conflictsFile))
                    .endsWith("\tAnna\tphone\tkept from the server: 555\tGladwick had: 444\n"));
        // Every record speaks for an entry of the file, or for Emil's card.
        const sync::SyncState state = run.state();
        QCOMPARE(state.records.size(), std::size_t(6));
        QVERIFY(state.deletions.empty());
        for (const sync::SyncRecord &r : state.records)
            QVERIFY2(r.key.name == "Emil" || findEntryByName(merged, r.key.name), r.key.name.c_str());

        // The next sync pushes Carla's gift idea; Emil, only missing from the
        // file, is pulled again, never removed from the book. Nothing comes twice.
        QProcess next;
        commandLineSync(next);
        ends(next, "pulled 1 new, 0 changed; pushed 0 new, 1 changed; removed 0 here, 0 on the server; 0 "
                   "conflicts\n");
        const QStringList everyone{"Anna", "Bert", "Carla", "Dora", "Emil", "Fritz"};
        QCOMPARE(sorted(namesOf(run.listOnDisk())), everyone);
        QCOMPARE(run.listOnDisk().entries[0].remindArmed, std::string("0"));
        QCOMPARE(cardsOnServer(), 6);
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);
        QCOMPARE(sorted(namesOf(other.list())), everyone);
        QCOMPARE(other.list().entries[std::size_t(*findEntryByName(other.list(), "Carla"))].giftIdeas,
                 std::string("Tea"));
        QProcess last;
        commandLineSync(last);
        ends(last, "pulled 0 new, 0 changed; pushed 0 new, 0 changed; removed 0 here, 0 on the server; 0 "
                   "conflicts\n");
        QCOMPARE(sorted(namesOf(run.listOnDisk())), everyone);
    }

    void twoCommandLineSyncsRunOneAfterTheOther()
    {
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970)}}, gate->url(), book, false);
        // The first is held at the server; the second, started meanwhile,
        // waits for it instead of pushing the same people again.
        gate->setOpen(false);
        const int before = gate->connections();
        QProcess first;
        commandLineSync(first);
        QTRY_VERIFY_WITH_TIMEOUT(gate->connections() > before, 30000);
        QProcess second;
        commandLineSync(second);
        QTest::qWait(1500);
        gate->setOpen(true);
        for (QProcess *process : {&first, &second}) {
            QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 60000);
            QCOMPARE(process->readAllStandardError(), QByteArray());
            QCOMPARE(process->exitCode(), 0);
        }
        QCOMPARE(
            first.readAllStandardOutput(),
            QByteArray("pulled 0 new, 0 changed; pushed 2 new, 0 changed; removed 0 here, 0 on the server; 0 "
                       "conflicts\n"));
        QCOMPARE(
            second.readAllStandardOutput(),
            QByteArray("pulled 0 new, 0 changed; pushed 0 new, 0 changed; removed 0 here, 0 on the server; 0 "
                       "conflicts\n"));
        QCOMPARE(cardsOnServer(), 2);
        QCOMPARE(namesOnServer(), (QStringList{"Anna", "Bert"}));
        QCOMPARE(run.state().records.size(), std::size_t(2));
    }

    void deletionWhileACommandLineSyncRunsIsKept_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("written when it ends") << false;
        QTest::newRow("Gladwick closed meanwhile") << true;
    }

    void deletionWhileACommandLineSyncRunsIsKept()
    {
        QFETCH(bool, closing);
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970)}}, gate->url(), book, false);
        QVERIFY(run.startAndSync());
        QCOMPARE(cardsOnServer(), 2);
        // A timer's `gladwick --sync` (not asking this window) is held while
        // the user deletes Bert: the record waits for its state write.
        gate->setOpen(false);
        const int before = gate->connections();
        QProcess held;
        commandLineSync(held);
        QTRY_VERIFY_WITH_TIMEOUT(gate->connections() > before, 30000);
        run.select("Bert");
        run.app->deleteSelectedEntry();
        if (closing) {
            // The close waits for that sync's end (the gate opens from
            // another thread while it blocks).
            std::thread opener([this] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                gate->setOpen(true);
            });
            run.app->closePath();
            opener.join();
        } else {
            gate->setOpen(true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(held.state() == QProcess::NotRunning, 60000);
        QCOMPARE(held.exitCode(), 0);
        QTRY_COMPARE(run.state().deletions.size(), std::size_t(1));
        QCOMPARE(run.state().deletions[0].key.name, std::string("Bert"));
        QCOMPARE(namesOf(run.listOnDisk()), QStringList{"Anna"});
        // The next sync takes Bert's card away (it held only what Gladwick wrote).
        QProcess next;
        commandLineSync(next);
        QTRY_VERIFY_WITH_TIMEOUT(next.state() == QProcess::NotRunning, 60000);
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(cardsOnServer(), 1);
        QCOMPARE(namesOnServer(), QStringList{"Anna"});
        QVERIFY(run.state().deletions.empty());
        if (!closing)
            run.app->closePath();
    }

    // A state as another tool or a later version may leave it is read, kept
    // by a deletion in the window, and the deletion reaches the server.
    void deletionKeepsTheStateAsItWasLeft_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("CR LF") << QByteArray("\n") << QByteArray("\r\n");
        QTest::newRow("no final line end") << QByteArray("\n") << QByteArray("\n"); // the last cut below
        QTest::newRow("a later version's line")
            << QByteArray("token\t") << QByteArray("later\tline\ntoken\t");
    }
    void deletionKeepsTheStateAsItWasLeft()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970)}}, gate->url(), book, false);
        QVERIFY(run.startAndSync());
        QCOMPARE(cardsOnServer(), 2);
        QByteArray bytes = testsupport::readBytes(run.statePath());
        bytes.replace(from, to);
        if (QByteArray(QTest::currentDataTag()) == "no final line end")
            bytes.chop(1);
        QVERIFY(testsupport::writeBytes(run.statePath(), bytes));

        run.select("Bert");
        run.app->deleteSelectedEntry();
        QCOMPARE(run.state().records.size(), std::size_t(1));
        QCOMPARE(run.state().deletions.size(), std::size_t(1));
        QVERIFY(run.app->startSync());
        QVERIFY(run.waitForSync());
        QCOMPARE(namesOf(run.listOnDisk()), QStringList{"Anna"});
        QCOMPARE(namesOnServer(), QStringList{"Anna"});
        QCOMPARE(run.state().records.size(), std::size_t(1));
        if (to.contains("later"))
            QVERIFY(testsupport::readBytes(run.statePath()).contains("\nlater\tline\n"));
    }

    // A state that cannot be read is never taken for none: a deletion in the
    // window leaves it as it is, the sync stops at it and says so, and the
    // sync window starts over from a copy.
    void unreadableStateStopsTheSyncUntilStartedOver()
    {
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970)}}, gate->url(), book, false);
        QVERIFY(run.startAndSync());
        const QByteArray damaged = testsupport::readBytes(run.statePath()).replace("record\t", "record\t\\q");
        QVERIFY(testsupport::writeBytes(run.statePath(), damaged));
        run.select("Bert");
        run.app->deleteSelectedEntry();
        QCOMPARE(testsupport::readBytes(run.statePath()), damaged);

        QVERIFY(run.app->startSync());
        QVERIFY(run.waitForSync());
        QCOMPARE(testsupport::readBytes(run.statePath()), damaged);
        QCOMPARE(testsupport::readBytes(run.stateCopyPath()), damaged);
        QCOMPARE(cardsOnServer(), 2); // nothing reached the server
        const LanguageTable &language = run.app->language();
        QVERIFY(run.app->mainWindow()->windowTitle().endsWith(
            QString::fromStdString(language.text(Text::SyncTitleFailed))));

        QString shown;
        bool offered = false;
        whenModalOpens([&](QWidget *syncWindow) {
            shown = child<QLabel>(syncWindow, "syncStatus")->text();
            auto *startOver = child<QPushButton>(syncWindow, "syncStartOver");
            offered = startOver->isVisible();
            QTest::mouseClick(startOver, Qt::LeftButton);
            auto *poll = new QTimer(syncWindow);
            poll->setInterval(20);
            QObject::connect(poll, &QTimer::timeout, syncWindow, [&run, syncWindow] {
                if (!run.app->syncRunning())
                    QTest::mouseClick(child<QPushButton>(syncWindow, "syncClose"), Qt::LeftButton);
            });
            poll->start();
        });
        run.app->syncAddressBook();
        QVERIFY2(shown.endsWith(QString::fromStdString(language.text(Text::SyncStateUnreadable))),
                 qPrintable(shown));
        QVERIFY(offered);
        // A first sync again: the entries and cards paired anew, Bert's card pulled back.
        QCOMPARE(testsupport::readBytes(run.stateCopyPath()), damaged);
        QCOMPARE(run.state().records.size(), std::size_t(2));
        QTRY_COMPARE(sorted(namesOf(run.listOnDisk())), (QStringList{"Anna", "Bert"}));
    }

    // A pipe in the state's place freezes nothing and stays a pipe.
    void pipeInPlaceOfTheStateIsLeftAlone()
    {
        SyncedApp run({{entry("Anna", 1, 1, 1980), entry("Bert", 2, 2, 1970)}}, gate->url(), book, false);
        QVERIFY(run.startAndSync());
        const QByteArray path = QFile::encodeName(run.statePath());
        QVERIFY(QFile::remove(run.statePath()));
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        // Should a read ever wait for a writer, this one comes and lets it end.
        std::atomic<bool> done = false;
        std::thread writer([&] {
            for (int i = 0; i < 500 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
        });
        run.select("Bert");
        run.app->deleteSelectedEntry();
        done = true;
        writer.join();
        struct stat info {};
        QVERIFY(::lstat(path.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        QCOMPARE(namesOf(run.listOnDisk()), QStringList{"Anna"});
    }

    void commandLineSyncAsksTheRunningWindow()
    {
        SyncProfile other = phone();
        QVERIFY(other.setList({{entry("Carla", 3, 3, 1975)}}));
        QVERIFY(other.sync().status == sync::SyncOutcome::Status::Done);

        SingleInstance instance;
        QCOMPARE(instance.claim(), SingleInstance::Claim::Ours);
        SyncedApp run({{entry("Anna", 1, 1, 1980)}}, gate->url(), book, false);
        QVERIFY(run.start(&instance));

        const auto command = [](QProcess &process) {
            process.start(testsupport::stageDir() + "/gladwick", {"--sync"});
            QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 60000);
        };
        QProcess done;
        command(done);
        QCOMPARE(done.exitCode(), 0);
        QCOMPARE(done.readAllStandardOutput(),
                 QByteArray("pulled 1 new, 0 changed; pushed 1 new, 0 changed; removed 0; 0 conflicts\n"));
        QCOMPARE(done.readAllStandardError(), QByteArray());
        // The running window synced: its list has the pull.
        QTRY_COMPARE(sorted(namesOf(run.app->list())), (QStringList{"Anna", "Carla"}));
        QCOMPARE(namesOnServer(), (QStringList{"Anna", "Carla"}));

        // A failure: exit 1, one line.
        radicale.stop();
        QProcess failed;
        command(failed);
        radicale.start();
        QCOMPARE(failed.exitCode(), 1);
        QCOMPARE(failed.readAllStandardOutput(), QByteArray());
        const QByteArray error = failed.readAllStandardError();
        QVERIFY2(error.startsWith("gladwick: ") && error.count('\n') == 1 && error.endsWith('\n'),
                 error.constData());
        QCOMPARE(sorted(namesOf(run.app->list())), (QStringList{"Anna", "Carla"}));
        run.app->closePath();
    }
};

int main(int argc, char **argv)
{
    // The outer run starts the cases inside a private D-Bus session with an
    // unlocked gnome-keyring.
    if (qEnvironmentVariableIsEmpty(insideSession)) {
        QCoreApplication app(argc, argv);
        QProcess keyring;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(insideSession, "keyring");
        keyring.setProcessEnvironment(env);
        keyring.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{
            "--", "sh", "-c",
            "printf 'test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
            "exec \"$0\" \"$@\"",
            QCoreApplication::applicationFilePath()};
        arguments += QCoreApplication::arguments().mid(1);
        keyring.start("dbus-run-session", arguments);
        if (!keyring.waitForFinished(-1) || keyring.exitStatus() != QProcess::NormalExit)
            return 1;
        return keyring.exitCode();
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestSyncApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_syncapp.moc"
