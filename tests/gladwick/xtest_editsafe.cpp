// The staged Gladwick and Reminder as real processes under a real X server:
// one instance per session, Reminder's dismissal kept by Gladwick's writes,
// the end by a signal, kills in the middle of a save, a linked list file and
// a very long field.
#include "core/birthdaylist.h"
#include "core/files.h"
#include "core/settings.h"
#include "entrybuilder.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <map>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::entry;

namespace {

const QString mainTitle = QStringLiteral("GLADWICK v.1.3");

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The visible window titled exactly so, waiting for it to appear.
QString findWindow(const QString &title, int timeoutMs = 30000)
{
    return testsupport::waitForWindow("^" + title + "$", timeoutMs);
}

bool windowGone(const QString &title, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

void clickInWindow(const QString &window, QPoint p, int button = 1)
{
    run("xdotool", {"mousemove", "--window", window, QString::number(p.x()), QString::number(p.y())});
    QThread::msleep(150);
    run("xdotool", {"click", QString::number(button)});
    QThread::msleep(200);
}

void keys(const QStringList &names)
{
    for (const QString &k : names) {
        run("xdotool", {"key", k});
        QThread::msleep(80);
    }
}

// A user profile of its own, past its first start, and the staged programs.
struct Session {
    QTemporaryDir home;
    QString runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> processes;

    Session()
    {
        runtime = home.path() + "/run";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.remove("QT_QPA_PLATFORM");
        env.remove("SESSION_MANAGER");
    }
    ~Session()
    {
        for (auto &p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    QString listFolder() const { return home.path() + "/Documents/Corvane/Gladwick/v.1.3"; }
    QString listPath() const { return listFolder() + "/list.txt"; }
    QString settingsPath() const { return home.path() + "/.config/Corvane/Gladwick/v.1.3/config.txt"; }

    gw::Settings settings() const
    {
        const QString data = QDir(testsupport::stageDir()).canonicalPath() + "/data";
        gw::Settings s;
        s.slots = {"0",       "0",    "1",     "40",      "40", "800",   "600",
                   "2004735", "NONE", "99999", "English", "2",  "99999", data.toStdString(),
                   ""};
        return s;
    }
    void prepare(const gw::BirthdayList &list)
    {
        QVERIFY(testsupport::writeBytes(settingsPath(),
                                        QByteArray::fromStdString(gw::formatSettingsReminder(settings()))));
        QVERIFY(QDir().mkpath(listFolder()));
        if (!QFileInfo(listPath()).isSymLink())
            QVERIFY(testsupport::writeBytes(listPath(), QByteArray::fromStdString(gw::formatList(list))));
    }
    QProcess &start(const QString &program)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess &p = *processes.back();
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.setWorkingDirectory(home.path());
        p.start(program, {});
        p.waitForStarted();
        return p;
    }
    QProcess &startGladwick() { return start(testsupport::stageDir() + "/Gladwick"); }
    gw::BirthdayList list() const
    {
        const auto loaded = gw::parseList(testsupport::readBytes(listPath()).toStdString());
        return loaded ? *loaded : gw::BirthdayList{};
    }
};

// Every file below a folder with its bytes (links by their target).
std::map<QString, QByteArray> snapshot(const QString &root, const QString &leaveOut)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(leaveOut))
            continue;
        const QFileInfo info(path);
        files[path] = info.isDir() ? QByteArray("<dir>") : testsupport::readBytes(path);
        files[path] += "@" + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    }
    return files;
}

QStringList temporariesIn(const QString &folder)
{
    return QDir(folder).entryList({"*.tmp-*"}, QDir::Files | QDir::Hidden);
}

// Right-click into the list and pick the pop-up item at this place (0 = New entry).
void popupItem(const QString &mainWindow, int item)
{
    clickInWindow(mainWindow, QPoint(250, 300), 3);
    // A busy machine may take a while to map the menu; keys before that are lost.
    QThread::msleep(1000);
    QStringList names;
    for (int i = 0; i <= item; ++i)
        names << "Down";
    names << "Return";
    keys(names);
}

// A new person through the editor, with today as birthday.
bool addPerson(const QString &mainWindow, const QString &name)
{
    popupItem(mainWindow, 0);
    const QString editor = findWindow("New entry", 10000);
    if (editor.isEmpty())
        return false;
    clickInWindow(editor, QPoint(150, 85));
    run("xdotool", {"type", "--delay", "30", name});
    QThread::msleep(200);
    clickInWindow(editor, QPoint(240, 579)); // Save
    return windowGone("New entry");
}

} // namespace

class XTestEditSafe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartRaisesFirst();
    void reminderDismissalSurvives();
    void terminationSaves_data();
    void terminationSaves();
    void killsMidSave();
    void linkedListStaysLinked();
    void longFieldKept();
    void reminderEndedBySignal();
    void deleteAllUndone();
};

void XTestEditSafe::secondStartRaisesFirst()
{
    Session s;
    s.prepare(gw::BirthdayList{{entry("Ann", 2, 3, 1988, "kites")}});
    QProcess &first = s.startGladwick();
    const QString window = findWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QThread::msleep(500);

    for (const bool oldLock : {false, true}) {
        if (oldLock) {
            const QString lock = s.runtime + "/org.corvane.Gladwick.lock";
            QVERIFY(QFileInfo::exists(lock));
            QVERIFY(run("touch", {"-d", "1 hour ago", lock}).isEmpty());
        }
        run("xdotool", {"windowminimize", "--sync", window});
        QThread::msleep(300);
        const auto before = snapshot(s.home.path(), s.runtime);
        QThread::msleep(200);

        QElapsedTimer clock;
        clock.start();
        QProcess &second = s.startGladwick();
        QVERIFY(second.waitForFinished(5000));
        const qint64 took = clock.elapsed();
        QVERIFY2(took < 2000, qPrintable(QString("the second start took %1 ms").arg(took)));
        QCOMPARE(second.exitCode(), 0);

        QThread::msleep(500);
        QCOMPARE(run("xdotool", {"getactivewindow"}), window);
        QVERIFY2(!first.waitForFinished(100), "the first instance ended");
        QVERIFY(snapshot(s.home.path(), s.runtime) == before);
    }
    run("wmctrl", {"-c", mainTitle});
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitCode(), 0);
}

void XTestEditSafe::reminderDismissalSurvives()
{
    Session s;
    const QDate today = QDate::currentDate();
    gw::BirthdayList list{{entry("Ann", 2, today.month() == 3 ? 4 : 3, 1988, "kites"),
                           entry("Due", today.day(), today.month(), 1988, "kites")}};
    s.prepare(list);

    QProcess &gladwick = s.startGladwick();
    const QString window = findWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");

    QProcess &reminder = s.start(testsupport::stageDir() + "/data/Reminder");
    const QString reminderWindow = findWindow("Gladwick Reminder", 60000);
    QVERIFY2(!reminderWindow.isEmpty(), "no reminder window");
    QThread::msleep(500);
    clickInWindow(reminderWindow, QPoint(27, 249));  // the check box
    clickInWindow(reminderWindow, QPoint(368, 248)); // OK
    QVERIFY2(reminder.waitForFinished(30000), "Reminder did not end");
    QCOMPARE(s.list().entries.at(1).remindArmed, std::string("0"));

    // Gladwick, started before Reminder wrote, adds a person and is closed.
    run("xdotool", {"windowactivate", "--sync", window});
    QVERIFY(addPerson(window, "Newcomer"));
    run("wmctrl", {"-c", mainTitle});
    QVERIFY(gladwick.waitForFinished(20000));

    const gw::BirthdayList after = s.list();
    QCOMPARE(after.entryCount(), 3);
    QCOMPARE(after.entries[1].name, std::string("Due"));
    QCOMPARE(after.entries[1].remindArmed, std::string("0"));
    QCOMPARE(after.entries[2].name, std::string("Newcomer"));
}

void XTestEditSafe::terminationSaves_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP, the end of a logout") << int(SIGHUP);
}

void XTestEditSafe::terminationSaves()
{
    QFETCH(int, signalNumber);
    Session s;
    s.prepare(gw::BirthdayList{{entry("Ann", 2, 3, 1988, "kites")}});
    QProcess &gladwick = s.startGladwick();
    const QString window = findWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QThread::msleep(300);
    QVERIFY(addPerson(window, "Bea"));
    run("xdotool", {"windowsize", "--sync", window, "900", "700"});
    QThread::msleep(500);

    ::kill(static_cast<pid_t>(gladwick.processId()), signalNumber);
    QVERIFY(gladwick.waitForFinished(10000));
    QCOMPARE(gladwick.exitStatus(), QProcess::NormalExit);
    QCOMPARE(gladwick.exitCode(), 0);

    const gw::BirthdayList after = s.list();
    QCOMPARE(after.entryCount(), 2);
    QCOMPARE(after.entries[1].name, std::string("Bea"));
    const auto settings = gw::parseSettings(testsupport::readBytes(s.settingsPath()).toStdString());
    QVERIFY(settings);
    QCOMPARE((*settings)[gw::Settings::MainWindowWidth], std::string("900"));
    QCOMPARE((*settings)[gw::Settings::MainWindowHeight], std::string("700"));
}

void XTestEditSafe::killsMidSave()
{
    Session s;
    // Two lists large enough that a kill often lands inside a write.
    gw::BirthdayList a;
    gw::BirthdayList b;
    for (int i = 0; i < 500; ++i) {
        a.entries.push_back(
            entry("A" + std::to_string(i), 1 + i % 28, 1 + i % 12, 1988, std::string(300, 'a')));
        b.entries.push_back(
            entry("B" + std::to_string(i), 1 + i % 28, 1 + i % 12, 1988, std::string(200, 'b')));
    }
    s.prepare(a);
    const std::string bytesA = gw::formatList(a);
    const std::string bytesB = gw::formatList(b);
    const std::string path = s.listPath().toStdString();

    QRandomGenerator random(4711);
    int kills = 0;
    for (; kills < 220; ++kills) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (bool flip = false;; flip = !flip)
                gw::writeFileAtomically(path, flip ? bytesA : bytesB);
        }
        QVERIFY(child > 0);
        ::usleep(static_cast<useconds_t>(random.bounded(500, 20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray now = testsupport::readBytes(s.listPath());
        QVERIFY2(now == QByteArray::fromStdString(bytesA) || now == QByteArray::fromStdString(bytesB),
                 qPrintable(QString("kill %1 left %2 bytes").arg(kills).arg(now.size())));
    }
    QVERIFY(kills >= 200);
    qInfo("%d kills, %lld temporaries left behind", kills,
          static_cast<long long>(temporariesIn(s.listFolder()).size()));

    // The next start removes what the killed writers left.
    QProcess &gladwick = s.startGladwick();
    QVERIFY2(!findWindow(mainTitle).isEmpty(), "the main window did not appear");
    QCOMPARE(temporariesIn(s.listFolder()), QStringList());
    run("wmctrl", {"-c", mainTitle});
    QVERIFY(gladwick.waitForFinished(20000));
}

void XTestEditSafe::linkedListStaysLinked()
{
    Session s;
    const QString synced = s.home.path() + "/Synced";
    QVERIFY(QDir().mkpath(synced));
    QVERIFY(QDir().mkpath(s.listFolder()));
    gw::BirthdayList list{{entry("Ann", 2, 3, 1988, "kites"), entry("Bo", 4, 5, 1988, "kites")}};
    QVERIFY(
        testsupport::writeBytes(synced + "/birthdays.txt", QByteArray::fromStdString(gw::formatList(list))));
    QVERIFY(QFile::link("../../../../Synced/birthdays.txt", s.listPath()));
    s.prepare(list);

    QProcess &gladwick = s.startGladwick();
    const QString window = findWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QThread::msleep(300);
    QVERIFY(addPerson(window, "Cy"));
    QThread::msleep(300);
    QVERIFY(QFileInfo(s.listPath()).isSymLink());
    run("wmctrl", {"-c", mainTitle});
    QVERIFY(gladwick.waitForFinished(20000));

    QVERIFY(QFileInfo(s.listPath()).isSymLink());
    QCOMPARE(QFileInfo(s.listPath()).symLinkTarget(),
             QFileInfo(synced + "/birthdays.txt").canonicalFilePath());
    const auto target = gw::parseList(testsupport::readBytes(synced + "/birthdays.txt").toStdString());
    QVERIFY(target);
    QCOMPARE(target->entryCount(), 3);
    QCOMPARE(target->entries[2].name, std::string("Cy"));
    QCOMPARE(temporariesIn(synced), QStringList());
    QCOMPARE(temporariesIn(s.listFolder()), QStringList());
}

void XTestEditSafe::longFieldKept()
{
    Session s;
    gw::BirthdayList list{{entry("Ann", 5, 3, 1988, std::string(40000, 'g') + "!")}};
    s.prepare(list);
    QProcess &gladwick = s.startGladwick();
    const QString window = findWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QThread::msleep(300);

    popupItem(window, 1); // Edit entry: the only row
    const QString editor = findWindow("Edit entry", 10000);
    QVERIFY2(!editor.isEmpty(), "the editor did not open");
    clickInWindow(editor, QPoint(240, 579)); // OK
    QVERIFY(windowGone("Edit entry"));
    run("wmctrl", {"-c", mainTitle});
    QVERIFY(gladwick.waitForFinished(20000));

    const gw::BirthdayList after = s.list();
    QCOMPARE(after.entryCount(), 1);
    QCOMPARE(after.entries[0].giftIdeas.size(), std::size_t(40001));
    QCOMPARE(after.entries[0], list.entries[0]);
}

void XTestEditSafe::reminderEndedBySignal()
{
    Session s;
    const QDate today = QDate::currentDate();
    const QDate later = today.addDays(40);
    gw::BirthdayList list{{entry("Later", later.day(), later.month(), 1988, "kites"),
                           entry("Due", today.day(), today.month(), 1988, "kites")}};
    list.entries[0].remindArmed = "0";
    s.prepare(list);
    const QByteArray before = testsupport::readBytes(s.listPath());

    // Before its pass (Reminder waits five seconds first): it ends, writing nothing.
    QProcess &early = s.start(testsupport::stageDir() + "/data/Reminder");
    QThread::msleep(1500);
    early.terminate();
    QVERIFY(early.waitForFinished(10000));
    QCOMPARE(early.exitStatus(), QProcess::NormalExit);
    QCOMPARE(early.exitCode(), 0);
    QCOMPARE(testsupport::readBytes(s.listPath()), before);

    // During its pass: the window goes, and what the pass did is written.
    QProcess &reminder = s.start(testsupport::stageDir() + "/data/Reminder");
    QVERIFY2(!findWindow("Gladwick Reminder", 60000).isEmpty(), "no reminder window");
    reminder.terminate();
    QVERIFY(reminder.waitForFinished(10000));
    QCOMPARE(reminder.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reminder.exitCode(), 0);
    const gw::BirthdayList after = s.list();
    QCOMPARE(after.entryCount(), 2);
    QCOMPARE(after.entries[0].remindArmed, std::string("1")); // armed again by the pass
    QCOMPARE(after.entries[1].remindArmed, std::string("1")); // shown, not dismissed
}

void XTestEditSafe::deleteAllUndone()
{
    Session s;
    gw::BirthdayList list;
    // Enough people that the rows fill the list where the pointer clicks.
    for (int i = 0; i < 30; ++i)
        list.entries.push_back(entry("Person " + std::to_string(i), 1 + i % 28, 1 + i % 12, 1988, "kites"));
    s.prepare(list);
    const QByteArray before = testsupport::readBytes(s.listPath());
    QProcess &gladwick = s.startGladwick();
    const QString window = findWindow(mainTitle);
    QVERIFY2(!window.isEmpty(), "the main window did not appear");
    QThread::msleep(300);

    popupItem(window, 3); // a right-click on a row, then "Delete all"
    QTRY_COMPARE_WITH_TIMEOUT(s.list().entryCount(), 0, 10000);
    run("xdotool", {"windowactivate", "--sync", window});
    keys({"ctrl+z"});
    QThread::msleep(300);
    run("wmctrl", {"-c", mainTitle});
    QVERIFY(gladwick.waitForFinished(20000));
    QCOMPARE(testsupport::readBytes(s.listPath()), before);
}

QTEST_GUILESS_MAIN(XTestEditSafe)
#include "xtest_editsafe.moc"
