// The sync window against a real Radicale through the staged gladwick-sync:
// discovery fills the book list, the choice is saved, the password stays out
// of every file, a refused password is asked again, faults are said in the
// window's language, an unreadable sync state is started over; renders in
// English and German for a look.

#include "radicaleserver.h"
#include "testsupport.h"

#include "core/language.h"
#include "desktop/textconv.h"
#include "gladwick/syncwindow.h"
#include "sync/syncstate.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace gw;

namespace {

LanguageTable language(const char *name)
{
    return *loadLanguage(QString(testsupport::sourceDir() + "/data/language/" + name + ".txt").toStdString());
}

QString syncProgram()
{
    return testsupport::stageDir() + "/data/gladwick-sync";
}

template <class W> W *child(QWidget &window, const char *name)
{
    W *widget = window.findChild<W *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

} // namespace

class TestSyncWindow : public QObject {
    Q_OBJECT

    RadicaleServer server;
    QTemporaryDir folder;

private Q_SLOTS:
    void initTestCase()
    {
        server.addUser("anna", "secret");
        QVERIFY2(server.start(), qPrintable(server.log()));
        QVERIFY(server.makeBook("anna", "secret", "family", "Family"));
        QVERIFY(server.makeBook("anna", "secret", "work", "Colleagues"));
    }

    void discoveryListsTheBooksAndSavesTheChoice()
    {
        const LanguageTable english = language("English");
        AppConfig config(folder.filePath("gladwick.conf"));
        QString sessionPassword;
        QString syncedWith;
        SyncWindow::Hooks hooks;
        hooks.sessionPassword = &sessionPassword;
        hooks.syncNow = [&](const QString &password) { syncedWith = password; };
        SyncWindow window(english, config, syncProgram(), hooks);
        window.show();

        child<QLineEdit>(window, "syncServer")->setText(server.url().toString());
        child<QLineEdit>(window, "syncUser")->setText("anna");
        child<QLineEdit>(window, "syncPassword")->setText("secret");
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QListWidget *books = child<QListWidget>(window, "syncBooks");
        QTRY_COMPARE_WITH_TIMEOUT(books->count(), 2, 30000);
        QVERIFY(books->item(0)->text().contains("Family") || books->item(1)->text().contains("Family"));
        QCOMPARE(child<QLabel>(window, "syncStatus")->text(), QStringLiteral("Address books found: 2"));

        // No secret store in this test's session: the password, once the server took it, lives in
        // memory only, and the window says so.
        QTRY_COMPARE_WITH_TIMEOUT(sessionPassword, QStringLiteral("secret"), 30000);
        QVERIFY(child<QLabel>(window, "syncSecretNote")->isVisible());

        books->setCurrentRow(1);
        QVERIFY(config.syncBook().startsWith(server.url().toString() + "anna/"));
        child<QCheckBox>(window, "syncAuto")->setChecked(true);
        QVERIFY(config.autoSync());
        QCOMPARE(config.syncUser(), QStringLiteral("anna"));
        QVERIFY(!testsupport::readBytes(config.path()).contains("secret"));

        QTest::mouseClick(child<QPushButton>(window, "syncNow"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(syncedWith, QStringLiteral("secret"), 30000);
    }

    void wrongPasswordIsSaidInTheWindow()
    {
        const LanguageTable german = language("Deutsch");
        AppConfig config(folder.filePath("other.conf"));
        QString sessionPassword = QStringLiteral("stale");
        SyncWindow window(german, config, syncProgram(), {{}, &sessionPassword});
        window.show();
        child<QLineEdit>(window, "syncServer")->setText(server.url().toString());
        child<QLineEdit>(window, "syncUser")->setText("anna");
        QLineEdit *password = child<QLineEdit>(window, "syncPassword");
        password->setText("wrong");
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QLabel *status = child<QLabel>(window, "syncStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->text() == QStringLiteral("Benutzername oder Passwort sind falsch."),
                                 30000);
        QCOMPARE(child<QListWidget>(window, "syncBooks")->count(), 0);
        // Asked again: the field is empty and has the focus; the refused password is kept nowhere.
        QVERIFY(password->text().isEmpty());
        QCOMPARE(window.focusWidget(), static_cast<QWidget *>(password));
        QVERIFY(sessionPassword.isEmpty());

        // The right one then finds the books.
        password->setText("secret");
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(child<QListWidget>(window, "syncBooks")->count(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(sessionPassword, QStringLiteral("secret"), 30000);
    }

    void noPasswordKeptIsAskedFor()
    {
        const LanguageTable english = language("English"); // the window keeps a reference
        AppConfig config(folder.filePath("nopassword.conf"));
        QString sessionPassword;
        SyncWindow window(english, config, syncProgram(), {{}, &sessionPassword});
        window.show();
        child<QLineEdit>(window, "syncServer")->setText(server.url().toString());
        child<QLineEdit>(window, "syncUser")->setText("anna");
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(window, "syncStatus")->text(),
                                  QStringLiteral("Enter the password: none is kept for this account."),
                                  30000);
        QCOMPARE(window.focusWidget(), static_cast<QWidget *>(child<QLineEdit>(window, "syncPassword")));
    }

    void userInfoTypedInTheAddressGoesToItsFields()
    {
        const LanguageTable english = language("English");
        AppConfig config(folder.filePath("userinfo.conf"));
        QString sessionPassword;
        SyncWindow window(english, config, syncProgram(), {{}, &sessionPassword});
        window.show();
        QUrl typed = server.url();
        typed.setUserInfo("anna:secret");
        child<QLineEdit>(window, "syncServer")->setText(typed.toString());
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(window, "syncServer")->text(), server.url().toString());
        QCOMPARE(child<QLineEdit>(window, "syncUser")->text(), QStringLiteral("anna"));
        QCOMPARE(child<QLineEdit>(window, "syncPassword")->text(), QStringLiteral("secret"));
        QCOMPARE(config.syncUrl(), server.url().toString());
        QTRY_COMPARE_WITH_TIMEOUT(child<QListWidget>(window, "syncBooks")->count(), 2, 30000);
        QVERIFY(!testsupport::readBytes(config.path()).contains("secret"));
    }

    void refusedSyncAsksForThePasswordAgain()
    {
        const LanguageTable english = language("English");
        AppConfig config(folder.filePath("refused.conf"));
        QString sessionPassword;
        SyncWindow window(english, config, syncProgram(), {{}, &sessionPassword});
        window.show();
        QLineEdit *password = child<QLineEdit>(window, "syncPassword");
        password->setText("typed");
        window.showReport(parseSyncReport("failed\t5\tthe user name or password is wrong\t401\n", 1));
        QVERIFY(password->text().isEmpty());
        QCOMPARE(window.focusWidget(), static_cast<QWidget *>(password));
        QCOMPARE(child<QLabel>(window, "syncStatus")->text(),
                 QStringLiteral("The user name or password is wrong."));
    }

    // The whole message in the window's language: the server's address and
    // the HTTP status where they help, none of the program's English.
    void faultsAreSaidInTheWindowsLanguage_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("unreachable")
            << QByteArray("failed\t1\tthe server cannot be reached (Connection refused)\t0\n")
            << "The sync failed, nothing was changed: The server dav.example.org:8443 cannot be reached."
            << "Der Abgleich ist fehlgeschlagen, nichts wurde ge\u00e4ndert: Der Server dav.example.org:8443 "
               "ist nicht erreichbar.";
        QTest::newRow("book gone")
            << QByteArray("failed\t7\tthe address book is not on the server\t404\n")
            << "The sync failed, nothing was changed: The address book is no longer on the server "
               "dav.example.org:8443: look for the address books again."
            << "Der Abgleich ist fehlgeschlagen, nichts wurde ge\u00e4ndert: Das Adressbuch ist nicht mehr "
               "auf "
               "dem Server dav.example.org:8443: Suchen Sie die Adressb\u00fccher erneut.";
        QTest::newRow("other status")
            << QByteArray("failed\t13\tthe server answered HTTP 507\t507\n")
            << "The sync failed, nothing was changed: The server dav.example.org:8443 "
               "answered with HTTP status 507."
            << "Der Abgleich ist fehlgeschlagen, nichts wurde ge\u00e4ndert: Der "
               "Server dav.example.org:8443 hat mit dem HTTP-Status 507 geantwortet.";
        QTest::newRow("pushes stopped")
            << QByteArray("done\t1\t0\t0\t0\t0\t0\t0\t2\tthe server did not answer in time\t0\n")
            << "Synced: 1 new and 0 changed here, 0 new and 0 changed on the server; birthdays removed: 0. "
               "The "
               "sync stopped part-way, the rest follows next time: The server dav.example.org:8443 did not "
               "answer in time."
            << "Abgeglichen: 1 neu und 0 ge\u00e4ndert hier, 0 neu und 0 ge\u00e4ndert auf dem Server; "
               "Geburtstage entfernt: 0. Der Abgleich wurde unterbrochen, der Rest folgt beim n\u00e4chsten "
               "Mal: "
               "Der Server dav.example.org:8443 hat nicht rechtzeitig geantwortet.";
        QTest::newRow("another server")
            << QByteArray("failed\t17\thttp://localhost:8443\t0\n")
            << "The sync failed, nothing was changed: The server dav.example.org:8443 points to another "
               "server, http://localhost:8443: the password was not sent there. Set that address up to sync "
               "with it."
            << "Der Abgleich ist fehlgeschlagen, nichts wurde ge\u00e4ndert: Der Server dav.example.org:8443 "
               "verweist auf einen anderen Server, http://localhost:8443: Das Passwort wurde nicht dorthin "
               "gesendet. Richten Sie diese Adresse ein, um mit ihr abzugleichen.";
        QTest::newRow("too slow")
            << QByteArray("failed\t18\tthe server answered too slowly\t0\n")
            << "The sync failed, nothing was changed: The server dav.example.org:8443 "
               "answered too slowly."
            << "Der Abgleich ist fehlgeschlagen, nichts wurde ge\u00e4ndert: Der Server "
               "dav.example.org:8443 hat zu langsam geantwortet.";
        QTest::newRow("changes not taken")
            << QByteArray("done\t0\t0\t0\t0\t0\t0\t0\t0\t\t0\t2\n")
            << "Synced: 0 new and 0 changed here, 0 new and 0 changed on the server; birthdays removed: 0. 2 "
               "changes could not be sent to the server: they are tried again at the next sync."
            << "Abgeglichen: 0 neu und 0 ge\u00e4ndert hier, 0 neu und 0 ge\u00e4ndert auf dem Server; "
               "Geburtstage entfernt: 0. 2 \u00c4nderungen konnten nicht an den Server gesendet werden: Sie "
               "werden beim n\u00e4chsten Abgleich erneut versucht.";
        QTest::newRow("not a fault of the sync")
            << QByteArray("failed\t0\tno address book is set up\n")
            << "The sync failed, nothing was changed: no address book is set up"
            << "Der Abgleich ist fehlgeschlagen, nichts wurde ge\u00e4ndert: no address book is set up";
    }
    void faultsAreSaidInTheWindowsLanguage()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, english);
        QFETCH(QString, german);
        const QString address = QStringLiteral("https://anna:pw@dav.example.org:8443/remote.php/dav/");
        const SyncReport report = parseSyncReport(output, 1);
        QCOMPARE(describeReport(language("English"), report, address), english);
        QCOMPARE(describeReport(language("Deutsch"), report, address), german);
        // Relayed to `gladwick --sync` unchanged, and said there in the same words.
        const SyncReport relayed = parseSyncReport(formatSyncReport(report), 1);
        QCOMPARE(describeReport(language("English"), relayed, address), english);
        int exitCode = 0;
        const QString line = commandLineSummary(relayed, language("Deutsch"), address, &exitCode);
        QCOMPARE(exitCode, 1);
        QVERIFY2(german.endsWith(line), qPrintable(line));
    }

    // An unreadable sync state: the window offers to start over, not while
    // another sync holds the state, and then sets it aside and syncs.
    void unreadableStateIsStartedOverFromTheWindow()
    {
        const LanguageTable english = language("English");
        AppConfig config(folder.filePath("start-over.conf"));
        const QString state = folder.filePath("start-over/sync-state.txt");
        const QByteArray damaged("gladwick-sync-state 1\nrecord\t\\q\n");
        QVERIFY(testsupport::writeBytes(state, damaged));
        QString sessionPassword;
        int syncs = 0;
        SyncWindow::Hooks hooks;
        hooks.sessionPassword = &sessionPassword;
        hooks.syncNow = [&](const QString &) { ++syncs; };
        SyncWindow window(english, config, syncProgram(), hooks);
        window.setStatePath(state.toStdString());
        window.show();
        child<QLineEdit>(window, "syncServer")->setText(server.url().toString());
        child<QLineEdit>(window, "syncUser")->setText("anna");
        QPushButton *startOver = child<QPushButton>(window, "syncStartOver");
        QVERIFY(!startOver->isVisible());

        window.showReport(parseSyncReport("failed\t20\tthe sync state cannot be read\t0\n", 1));
        QVERIFY(startOver->isVisible());
        QLabel *status = child<QLabel>(window, "syncStatus");
        QCOMPARE(status->text(),
                 toQt(english.text(Text::SyncFailed)).arg(toQt(english.text(Text::SyncStateUnreadable))));

        {
            const sync::SyncStateLock other(state.toStdString());
            QTest::mouseClick(startOver, Qt::LeftButton);
            QCOMPARE(status->text(), toQt(english.text(Text::SyncAnotherRunning)));
            QCOMPARE(testsupport::readBytes(state), damaged);
            QCOMPARE(syncs, 0);
        }
        QTest::mouseClick(startOver, Qt::LeftButton);
        QVERIFY(!QFile::exists(state));
        QCOMPARE(testsupport::readBytes(folder.filePath("start-over/sync-state-unreadable.txt")), damaged);
        QCOMPARE(syncs, 1);
        QVERIFY(!startOver->isVisible());
        // Any other failure offers nothing of the kind.
        window.showReport(parseSyncReport("failed\t1\tthe server cannot be reached\t0\n", 1));
        QVERIFY(!startOver->isVisible());
    }

    // Empty, with the books found, with an error: in English and German, for a look.
    void rendersInEachLanguage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "English";
        QTest::newRow("German") << "Deutsch";
    }
    void rendersInEachLanguage()
    {
        QFETCH(QString, name);
        const LanguageTable table = language(name.toLatin1().constData());
        const QString tag = name == QLatin1String("English") ? QStringLiteral("en") : QStringLiteral("de");
        AppConfig config(folder.filePath("render-" + tag + ".conf"));
        QString sessionPassword;
        SyncWindow window(table, config, syncProgram(), {{}, &sessionPassword});
        window.show();
        QDir().mkpath(QStringLiteral(GLADWICK_BUILD_DIR "/renders"));
        const auto render = [&](const char *state) {
            QCoreApplication::processEvents();
            const QString file =
                QStringLiteral(GLADWICK_BUILD_DIR "/renders/syncwindow-%1-%2.png").arg(tag, state);
            QVERIFY(window.grab().save(file));
        };
        render("empty");

        child<QLineEdit>(window, "syncServer")->setText(server.url().toString());
        child<QLineEdit>(window, "syncUser")->setText("anna");
        child<QLineEdit>(window, "syncPassword")->setText("secret");
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(child<QListWidget>(window, "syncBooks")->count(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>(window, "syncSecretNote")->isVisible(), 30000);
        render("found");

        // Nothing listens on port 1: the server cannot be reached.
        child<QLineEdit>(window, "syncServer")->setText(QStringLiteral("http://127.0.0.1:1/"));
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QLabel *status = child<QLabel>(window, "syncStatus");
        const QString unreachable = toQt(table.text(Text::SyncFaultUnreachable)).arg("127.0.0.1:1");
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), unreachable, 30000);
        render("error");

        window.showReport(parseSyncReport("failed\t20\tthe sync state cannot be read\t0\n", 1));
        render("unreadable-state");
    }

    void reportsReadAsTheProgramWritesThem_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("removed");
        QTest::newRow("done") << QByteArray("done\t1\t2\t3\t4\t5\t0\t0\t0\tno error\n")
                              << int(SyncReport::Kind::Done) << 5;
        QTest::newRow("confirm") << QByteArray("confirm\t12\n") << int(SyncReport::Kind::Confirm) << 12;
        QTest::newRow("failed") << QByteArray("failed\t1\tthe server cannot be reached\n")
                                << int(SyncReport::Kind::Failed) << 0;
        QTest::newRow("nothing") << QByteArray() << int(SyncReport::Kind::Failed) << 0;
    }
    void reportsReadAsTheProgramWritesThem()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, kind);
        QFETCH(int, removed);
        const SyncReport report = parseSyncReport(output, 1);
        QCOMPARE(int(report.kind), kind);
        QCOMPARE(report.removed, removed);
    }
};

QTEST_MAIN(TestSyncWindow)
#include "test_syncwindow.moc"
