// The staged gladwick-sync program as a script would run it: setup, a sync
// per profile (each its own HOME), the password file rules, the guards.

#include "entrybuilder.h"
#include "radicaleserver.h"
#include "scriptserver.h"
#include "sync/syncstate.h"
#include "testsupport.h"

#include "core/birthdaylist.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace gw;

using testsupport::entry;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

class Home {
public:
    Home()
    {
        QDir().mkpath(listFolder());
        QDir().mkpath(settingsFolder());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString listFolder() const { return dir.filePath("Documents/Corvane/Gladwick/v.1.3"); }
    QString settingsFolder() const { return dir.filePath(".config/Corvane/Gladwick/v.1.3"); }
    std::string listPath() const { return QString(listFolder() + "/list.txt").toStdString(); }
    std::string statePath() const { return QString(settingsFolder() + "/sync-state.txt").toStdString(); }

    QString passwordFile(const QByteArray &password,
                         QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) const
    {
        const QString path = dir.filePath("password");
        testsupport::writeBytes(path, password + "\n");
        QFile::setPermissions(path, permissions);
        return path;
    }

    // Through Gladwick itself, as `gladwick --sync` does it.
    Run runGladwick(const QStringList &arguments) const
    {
        return run(arguments, testsupport::stageDir() + "/Gladwick");
    }
    Run run(const QStringList &arguments,
            const QString &program = testsupport::stageDir() + "/data/gladwick-sync") const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
        env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
        env.remove("DBUS_SESSION_BUS_ADDRESS"); // no secret store: the password file is used
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        Run result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QTemporaryDir dir;
};

} // namespace

class TestSyncCommand : public QObject {
    Q_OBJECT

    RadicaleServer server;

    static void verifyOneErrorLine(const Run &run, const char *words)
    {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.contains(QLatin1String(words)), qPrintable(run.err));
    }

    // The profile set up to sync as anna, with Anna in its list.
    bool setUpAnna(Home &home, const QString &passwordFile)
    {
        return home.run({"--sync", "--setup", server.url().toString(), "anna", "--password-file",
                         passwordFile})
                       .exitCode == 0 &&
               saveList(home.listPath(), {{entry("Anna", "10", "3", "1970")}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        server.addUser("anna", "secret");
        server.addUser("bert", "other");
        QVERIFY2(server.start(), qPrintable(server.log()));
    }

    void withoutSetupItSaysHow()
    {
        Home home;
        verifyOneErrorLine(home.run({"--sync"}), "--sync --setup URL USER");
    }

    void wrongArgumentsAreOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("setup without user") << QStringList{"--sync", "--setup", "http://127.0.0.1/"};
        QTest::newRow("unknown option") << QStringList{"--sync", "--quickly"};
        QTest::newRow("no --sync") << QStringList{"--allow-mass-removal"};
    }
    void wrongArgumentsAreOneLine()
    {
        QFETCH(QStringList, arguments);
        Home home;
        const Run run = home.run(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.count('\n'), 1);
    }

    void passwordFileReadableByOthersIsRefused()
    {
        Home home;
        const QString file =
            home.passwordFile("secret", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        verifyOneErrorLine(
            home.run({"--sync", "--setup", server.url().toString(), "anna", "--password-file", file}),
            "chmod 600");
        QVERIFY(!QFile::exists(home.settingsFolder() + "/gladwick.conf"));
    }

    void passwordFileMustBeARegularFileOfOurs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("a FIFO without a writer") << "fifo"
                                                 << "not a small regular file";
        QTest::newRow("another user's, 0600") << "other"
                                              << "belongs to someone else";
    }
    void passwordFileMustBeARegularFileOfOurs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        Home home;
        QString file = home.dir.filePath("password");
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        } else if (::getuid() == 0) {
            file = home.passwordFile("secret");
            QVERIFY(::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0);
        } else {
            file = QStringLiteral("/etc/passwd"); // root's, readable by all
        }
        const Run run =
            home.run({"--sync", "--setup", server.url().toString(), "anna", "--password-file", file});
        verifyOneErrorLine(run, qPrintable(words));
        QVERIFY(!QFile::exists(home.settingsFolder() + "/gladwick.conf"));
    }

    void passwordInTheAddressIsNeverKept()
    {
        Home home;
        QUrl address = server.url();
        address.setUserInfo("anna:Pa55-in-url");
        const Run run = home.run({"--sync", "--setup", address.toString(), "anna", "--password-file",
                                  home.passwordFile("secret")});
        verifyOneErrorLine(run, "the address holds a password");
        QVERIFY2(!run.err.contains("Pa55") && !run.out.contains("Pa55"), qPrintable(run.err));
        QVERIFY(!QFile::exists(home.settingsFolder() + "/gladwick.conf"));

        // A user name alone is taken out as well: the address is kept and shown without it.
        address.setUserInfo("anna");
        const Run named = home.run({"--sync", "--setup", address.toString(), "anna", "--password-file",
                                    home.passwordFile("secret")});
        QVERIFY2(named.exitCode == 0, qPrintable(named.err));
        QVERIFY2(!named.out.contains("anna@"), qPrintable(named.out));
        const QByteArray conf = testsupport::readBytes(home.settingsFolder() + "/gladwick.conf");
        QVERIFY2(!conf.contains("anna@") && !conf.contains("secret"), conf.constData());
        QVERIFY(conf.contains(QByteArray(QByteArray("url=") + server.url().toString().toUtf8())));
    }

    void setupWhereThereIsNoBookSaysSo()
    {
        ScriptServer nothing(QStringLiteral("hostile.py"), {QStringLiteral("not-found")});
        QVERIFY2(nothing.running(), qPrintable(nothing.log()));
        Home home;
        verifyOneErrorLine(home.run({"--sync", "--setup", nothing.url(0, "/dav/").toString(), "anna",
                                     "--password-file", home.passwordFile("secret")}),
                           "has no address book at this address");
    }

    void changesTheServerDidNotTakeMeanExitOne()
    {
        // ETags that change at every listing: the edit never goes up.
        ScriptServer churn(QStringLiteral("hostile.py"), {QStringLiteral("etag-churn"), QStringLiteral("1")});
        QVERIFY2(churn.running(), qPrintable(churn.log()));
        Home home;
        const QString file = home.passwordFile("secret");
        const Run setup =
            home.run({"--sync", "--setup", churn.url().toString(), "anna", "--password-file", file});
        QVERIFY2(setup.exitCode == 0, qPrintable(setup.err));
        QVERIFY(saveList(home.listPath(), {}));
        const QStringList sync{"--sync", "--password-file", file};
        Run run = home.run(sync);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        BirthdayList list = *loadList(home.listPath());
        QCOMPARE(list.entryCount(), 1);
        sync::SyncState state = sync::loadSyncState(home.statePath()).state;
        BirthdayEntry changed = list.entries[0];
        changed.giftIdeas = "Tea";
        sync::recordEdit(state, list, 0, changed);
        list.entries[0] = changed;
        QVERIFY(sync::saveSyncState(home.statePath(), state) && saveList(home.listPath(), list));
        run = home.run(sync);
        verifyOneErrorLine(run, "1 changes could not be sent to the server");
        QVERIFY2(run.out.contains("1 changes not taken"), qPrintable(run.out));
        run = home.run(QStringList(sync) << "--report");
        QVERIFY2(run.out.startsWith("done\t") && run.out.trimmed().endsWith("\t1"), qPrintable(run.out));
    }

    void wrongPasswordIsOneLine()
    {
        Home home;
        verifyOneErrorLine(home.run({"--sync", "--setup", server.url().toString(), "anna", "--password-file",
                                     home.passwordFile("wrong")}),
                           "password is wrong");
    }

    void setupAndSyncTwoProfiles()
    {
        Home laptop, desktop;
        // bert has no address book yet: setup makes "Birthdays".
        for (const Home *home : {&laptop, &desktop}) {
            const Run setup = home->run({"--sync", "--setup", server.url().toString(), "bert",
                                         "--password-file", home->passwordFile("other")});
            QVERIFY2(setup.exitCode == 0, qPrintable(setup.err));
            QVERIFY2(setup.out.contains("Address book: Birthdays"), qPrintable(setup.out));
            const QByteArray conf = testsupport::readBytes(home->settingsFolder() + "/gladwick.conf");
            QVERIFY(conf.contains("user=bert"));
            QVERIFY(!conf.contains("other")); // the password is never in a file of ours
        }

        QVERIFY(saveList(laptop.listPath(),
                         {{entry("Anna", "10", "3", "1970"), entry("Bert", "10", "3", "1970")}}));
        QVERIFY(saveList(desktop.listPath(), {}));
        const QStringList sync{"--sync", "--password-file", laptop.passwordFile("other")};
        Run run = laptop.run(sync);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains("pushed 2 new"), qPrintable(run.out));

        run = desktop.runGladwick({"--sync", "--password-file", desktop.passwordFile("other")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains("pulled 2 new"), qPrintable(run.out));
        QCOMPARE(loadList(desktop.listPath())->entryCount(), 2);

        // Deleting everything in Gladwick is the user's own doing: it goes through.
        BirthdayList list = *loadList(laptop.listPath());
        sync::SyncState state = sync::loadSyncState(laptop.statePath()).state;
        sync::recordDeleteAll(state, list);
        QVERIFY(sync::saveSyncState(laptop.statePath(), state));
        QVERIFY(saveList(laptop.listPath(), {}));
        run = laptop.run(sync);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The other computer would lose both because the book lost them: that is refused.
        const QStringList other{"--sync", "--password-file", desktop.passwordFile("other")};
        verifyOneErrorLine(desktop.run(other), "--allow-mass-removal");
        QCOMPARE(loadList(desktop.listPath())->entryCount(), 2);
        run = desktop.run(QStringList(other) << "--allow-mass-removal");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(loadList(desktop.listPath())->entryCount(), 0);
    }

    void unreachableServerIsOneLineAndChangesNothing()
    {
        Home home;
        const QString file = home.passwordFile("secret");
        QVERIFY(setUpAnna(home, file));
        const QByteArray before = testsupport::readBytes(QString::fromStdString(home.listPath()));
        server.stop();
        const Run run = home.run({"--sync", "--password-file", file});
        QVERIFY(server.start());
        verifyOneErrorLine(run, "cannot be reached");
        QCOMPARE(testsupport::readBytes(QString::fromStdString(home.listPath())), before);
    }

    void unreadableStateIsOneLineAndChangesNothing()
    {
        Home home;
        const QString file = home.passwordFile("secret");
        QVERIFY(setUpAnna(home, file));
        const QStringList sync{"--sync", "--password-file", file};
        QCOMPARE(home.run(sync).exitCode, 0);
        const QString state = QString::fromStdString(home.statePath());
        const QByteArray damaged = testsupport::readBytes(state).replace("record\t", "record\t\\q");
        QVERIFY(testsupport::writeBytes(state, damaged));
        QVERIFY(saveList(home.listPath(),
                         {{entry("Anna", "10", "3", "1970"), entry("Bert", "10", "3", "1970")}}));
        const QByteArray list = testsupport::readBytes(QString::fromStdString(home.listPath()));

        verifyOneErrorLine(home.run(sync),
                           "The sync state (which entry belongs to which card) cannot be read");
        QCOMPARE(testsupport::readBytes(QString::fromStdString(home.listPath())), list);
        QCOMPARE(testsupport::readBytes(state), damaged);
        QCOMPARE(testsupport::readBytes(home.settingsFolder() + "/sync-state-unreadable.txt"), damaged);
    }

    void syncHeldPastTheWaitIsOneLineAndChangesNothing()
    {
        Home home;
        const QString file = home.passwordFile("secret");
        QVERIFY(setUpAnna(home, file));
        const QByteArray before = testsupport::readBytes(QString::fromStdString(home.listPath()));
        // Another sync of the profile never lets go within the wait.
        const sync::SyncStateLock other(home.statePath());
        QCOMPARE(other.outcome(), sync::SyncStateLock::Outcome::Taken);
        const Run run = home.run({"--sync", "--password-file", file});
        verifyOneErrorLine(run, "Another sync of this birthday list is running.");
        QCOMPARE(run.out, QString());
        QCOMPARE(testsupport::readBytes(QString::fromStdString(home.listPath())), before);
        QVERIFY(!QFile::exists(QString::fromStdString(home.statePath())));
    }
};

QTEST_GUILESS_MAIN(TestSyncCommand)
#include "test_synccommand.moc"
