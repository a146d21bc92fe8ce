// gladwick-sync and a password the server refuses, against a real Radicale:
// asked once more on a terminal (a pseudo-terminal made by script(1)) when it
// came from the terminal or the secret store (a private gnome-keyring), never
// for a password file, one line without a terminal; the line in the user's
// language.

#include "radicaleserver.h"
#include "testsupport.h"

#include "core/birthdaylist.h"
#include "core/settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString right = QStringLiteral("Pw-right-61");

struct Run {
    int exitCode = -1;
    QString out; // the terminal's text, or standard output and error together
    int prompts = 0;
};

QString quoted(const QString &word)
{
    QString q = word;
    q.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + q + u'\'';
}

QString syncProgram()
{
    return quoted(testsupport::stageDir() + "/data/gladwick-sync");
}

// The command on a terminal of its own: its prompts and messages are read
// there, and each prompt gets the next answer.
QString onTerminal(const QString &command)
{
    return QStringLiteral("script -qec %1 /dev/null").arg(quoted(command));
}

// The command without a controlling terminal: nothing can be asked.
QString withoutTerminal(const QString &command)
{
    return QStringLiteral("setsid -w %1 </dev/null 2>&1").arg(command);
}

class Home {
public:
    explicit Home(const char *language = nullptr)
    {
        QDir().mkpath(dir.filePath("Documents/Corvane/Gladwick/v.1.3"));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        gw::BirthdayList list;
        list.entries.push_back({"Ada", "10", "12", "1815", "1", "1", "", "", "", "", "", "", "", "", "", ""});
        gw::saveList(QString(dir.filePath("Documents/Corvane/Gladwick/v.1.3/list.txt")).toStdString(), list);
        if (language) {
            gw::Settings settings = *gw::parseSettings(
                testsupport::readBytes(testsupport::stageDir() + "/data/config.txt").toStdString());
            settings[gw::Settings::LanguageName] = language;
            testsupport::writeBytes(dir.filePath(".config/Corvane/Gladwick/v.1.3/config.txt"),
                                    QByteArray::fromStdString(gw::formatSettingsReminder(settings)));
        }
    }

    QString passwordFile(const QString &password) const
    {
        const QString path = dir.filePath("password");
        testsupport::writeBytes(path, password.toUtf8() + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Runs the shell script in this HOME, in a private D-Bus session with an
    // unlocked gnome-keyring or with no secret store at all.
    Run shell(const QString &script, bool keyring, QStringList answers = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
        env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (!keyring)
            env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(dir.path());
        if (keyring)
            process.start("dbus-run-session",
                          {"--", "sh", "-c",
                           "printf 'test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
                           "exec sh -c \"$0\"",
                           script});
        else
            process.start("sh", {"-c", script});
        Run run;
        QByteArray seen;
        QDeadlineTimer deadline(90000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            seen += process.readAll();
            // The answer only once the prompt is out: the terminal drops what was typed before it.
            const int prompts = int(seen.count("Password: ") + seen.count("Passwort: "));
            while (run.prompts < prompts) {
                ++run.prompts;
                QTest::qWait(100);
                process.write((answers.isEmpty() ? QString() : answers.takeFirst()).toUtf8() + '\n');
            }
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        seen += process.readAll();
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(seen);
        return run;
    }

    QTemporaryDir dir;
};

} // namespace

class TestSyncPassword : public QObject {
    Q_OBJECT

    RadicaleServer server;

    QString setup(const Home &home) const
    {
        return QStringLiteral("%1 --sync --setup %2 anna --password-file %3")
            .arg(syncProgram(), server.url().toString(), quoted(home.passwordFile(right)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        server.addUser("anna", right);
        QVERIFY2(server.start(), qPrintable(server.log()));
    }

    void terminalAsksOnceMore_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("wrong, then right") << QStringList{"wrong", right} << 0;
        QTest::newRow("wrong twice") << QStringList{"wrong", "still wrong"} << 1;
    }
    void terminalAsksOnceMore()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, exitCode);
        Home home;
        const QString sync = onTerminal(syncProgram() + " --sync");
        const Run run = home.shell(setup(home) + " >/dev/null && rm password && " + sync, false, answers);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out));
        QCOMPARE(run.prompts, 2); // asked once more, not again and again
        QVERIFY2(run.out.contains("The server refused the password: enter it again.\r\nPassword: "),
                 qPrintable(run.out));
        if (exitCode == 0)
            QVERIFY2(run.out.contains("pushed 1 new"), qPrintable(run.out));
        else
            QVERIFY2(run.out.contains("gladwick: The sync failed, nothing was changed: The user name or "
                                      "password is wrong."),
                     qPrintable(run.out));
    }

    void passwordFileIsNeverAskedAgain()
    {
        Home home;
        const QString sync =
            onTerminal(syncProgram() + " --sync --password-file " + quoted(home.dir.filePath("password")));
        const Run run =
            home.shell(setup(home) + " >/dev/null && printf 'wrong\\n' >password && " + sync, false, {right});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.prompts, 0);
        QVERIFY2(run.out.trimmed().count('\n') == 0 && run.out.contains("password is wrong"),
                 qPrintable(run.out));
    }

    // A stored password the server now refuses: one line without a terminal;
    // on a terminal asked once, and the accepted one replaces it in the store.
    void storedPasswordRefused()
    {
        Home home;
        const QString store =
            QStringLiteral("printf 'wrong\\n' | %1 --sync --store-password %2 anna --password-stdin")
                .arg(syncProgram(), server.url().toString());
        const QString sync = syncProgram() + " --sync";
        const QString script = setup(home) + " >/dev/null && rm password && " + store + " && " +
                               withoutTerminal(sync) + "; echo \"first=$?\"; " + onTerminal(sync) +
                               "; echo \"asked=$?\"; " + withoutTerminal(sync) + "; echo \"then=$?\"";
        const Run run = home.shell(script, true, {right});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out));
        QVERIFY2(
            run.out.contains("gladwick: The sync failed, nothing was changed: The user name or password is "
                             "wrong.\nfirst=1"),
            qPrintable(run.out));
        QCOMPARE(run.prompts, 1);
        QVERIFY2(run.out.contains("The server refused the password: enter it again.\r\nPassword: "),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains("asked=0"), qPrintable(run.out));
        QVERIFY2(run.out.contains("then=0"), qPrintable(run.out));
        // The password is in no file of the profile as it is.
        QByteArray all;
        for (const char *folder : {".config", "Documents"}) {
            QDirIterator it(home.dir.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                all += testsupport::readBytes(it.next());
        }
        QVERIFY(!all.isEmpty());
        QVERIFY(!all.contains(right.toUtf8()));
    }

    // Gladwick's runs in the background never ask on a terminal: their report
    // says what is missing, and the sync window asks.
    void gladwicksRunsNeverAsk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("report");
        const QString url = server.url().toString();
        QTest::newRow("sync, no password kept")
            << QStringLiteral("%1 --sync --report").arg(syncProgram()) << "failed\t15\t";
        QTest::newRow("setup, no password kept")
            << QStringLiteral("%1 --sync --report --setup %2 anna").arg(syncProgram(), url) << "failed\t15\t";
        QTest::newRow("setup, password refused")
            << QStringLiteral("printf 'wrong\\n' | %1 --sync --report --setup %2 anna --password-stdin")
                   .arg(syncProgram(), url)
            << "failed\t5\t";
    }
    void gladwicksRunsNeverAsk()
    {
        QFETCH(QString, command);
        QFETCH(QString, report);
        Home home;
        const Run run =
            home.shell(setup(home) + " >/dev/null && rm password && " + onTerminal(command), false, {right});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.prompts, 0);
        QVERIFY2(run.out.startsWith(report), qPrintable(run.out));
    }

    // The one line in the language chosen in Gladwick, naming the server.
    void lineInTheUsersLanguage()
    {
        Home home("Deutsch");
        const QString sync = withoutTerminal(syncProgram() + " --sync --password-file " +
                                             quoted(home.dir.filePath("password")));
        Run run = home.shell(setup(home) + " >/dev/null && printf 'wrong\\n' >password && " + sync, false);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out,
                 QStringLiteral("gladwick: Der Abgleich ist fehlgeschlagen, nichts wurde ge\u00e4ndert: "
                                "Benutzername oder Passwort sind falsch.\n"));

        const QString unreachable =
            withoutTerminal(syncProgram() + " --sync --setup http://127.0.0.1:1/ anna --password-file " +
                            quoted(home.passwordFile(right)));
        run = home.shell(unreachable, false);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QStringLiteral("gladwick: Der Server 127.0.0.1:1 ist nicht erreichbar.\n"));
    }
};

QTEST_GUILESS_MAIN(TestSyncPassword)
#include "test_syncpassword.moc"
