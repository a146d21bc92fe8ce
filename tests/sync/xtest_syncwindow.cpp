// The real staged Gladwick on a real X server against a real Radicale: the
// sync window opened from the first menu, the account typed in, the books
// found and one chosen, "Sync now"; the result on disk and on the server, and
// the password in no file of the profile.
#include "radicaleserver.h"
#include "testsupport.h"

#include "core/birthdaylist.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Distinctive, so that a scan of the files cannot meet it by chance.
const QString password = QStringLiteral("Qv7-sync-Pw-4kz");

const QByteArray bertCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bert-1\r\nFN:Bert Brecht\r\nN:Brecht;Bert;;;\r\n"
    "BDAY:1898-02-10\r\nORG:Theater\r\nEND:VCARD\r\n";

// The window made active first: the key goes to its focused widget.
void keys(const QString &window, const QStringList &names)
{
    testsupport::runTool("xdotool", {"windowactivate", "--sync", window});
    QTest::qWait(200);
    for (const QString &key : names) {
        testsupport::runTool("xdotool", {"key", "--clearmodifiers", key});
        QTest::qWait(80);
    }
}

void type(const QString &window, const QString &text)
{
    testsupport::runTool("xdotool", {"windowactivate", "--sync", window});
    QTest::qWait(200);
    testsupport::runTool("xdotool", {"type", "--delay", "10", text});
    QTest::qWait(100);
}

// gladwick.conf's value of a key ("" when it has none), read afresh.
QString confValue(const QString &file, const QString &key)
{
    return QSettings(file, QSettings::IniFormat).value(key).toString();
}

// Every file below folder that holds the bytes.
QStringList filesHolding(const QString &folder, const QByteArray &bytes)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (testsupport::readBytes(file).contains(bytes))
            found << file;
    }
    return found;
}

// The cards of a book as Radicale keeps them in its storage folder.
QByteArray cardsOnServer(const RadicaleServer &server, const QString &book)
{
    QByteArray all;
    QDirIterator it(server.storageFolder() + "/collection-root/anna/" + book, {"*.vcf"}, QDir::Files);
    while (it.hasNext())
        all += testsupport::readBytes(it.next());
    return all;
}

// The staged Gladwick in the profile, with a secret store of its own: a
// private D-Bus session with gnome-keyring unlocked (its keyring file stays in
// the profile from one start to the next).
void startGladwickWithKeyring(QProcess &gladwick, const QString &home)
{
    QProcessEnvironment env = testsupport::homeEnvironment(home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    gladwick.setProcessEnvironment(env);
    gladwick.setProcessChannelMode(QProcess::ForwardedChannels);
    gladwick.start(
        "dbus-run-session",
        {"--", "sh", "-c",
         "printf 'test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec \"$0\"",
         testsupport::stageDir() + "/Gladwick"});
}

void closeGladwick(QProcess &gladwick)
{
    testsupport::runTool("wmctrl", {"-c", "GLADWICK v.1.3"});
    QVERIFY2(gladwick.waitForFinished(30000), "Gladwick did not end after its window was closed");
    QCOMPARE(gladwick.exitCode(), 0);
}

} // namespace

class XTestSyncWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findChooseAndSyncThroughTheWindow();
};

void XTestSyncWindow::findChooseAndSyncThroughTheWindow()
{
    RadicaleServer server;
    server.addUser("anna", password);
    QVERIFY2(server.start(), qPrintable(server.log()));
    QVERIFY(server.makeBook("anna", password, "family", "Family"));
    QVERIFY(server.makeBook("anna", password, "office", "Colleagues"));
    QVERIFY(!server.putCard("anna", password, "/anna/family/bert.vcf", bertCard).isEmpty());

    QTemporaryDir home;
    const QString settingsFolder = home.path() + "/.config/Corvane/Gladwick/v.1.3";
    const QString listFolder = home.path() + "/Documents/Corvane/Gladwick/v.1.3";
    const QString conf = settingsFolder + "/gladwick.conf";
    QVERIFY(testsupport::writeKnownUserProfile(home.path()));

    QProcess gladwick;
    startGladwickWithKeyring(gladwick, home.path());
    const QString main = testsupport::waitForWindow("^GLADWICK v\\.1\\.3$");
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QTest::qWait(300);
    // The first menu, then its twelfth item: the six of the original design,
    // import, the calendar, contacts and list exports, printing, sync.
    testsupport::chooseFirstMenuItem(main, 12);

    const QString window = testsupport::waitForWindow("^Address book sync$");
    QVERIFY2(!window.isEmpty(), "the sync window did not appear");
    QTest::qWait(400);
    testsupport::saveScreen("xtest-syncwindow-empty");

    // The server field has the focus; the tab order goes user, password, plain http, Find.
    type(window, server.url().toString());
    keys(window, {"Tab"});
    type(window, "anna");
    keys(window, {"Tab"});
    type(window, password);
    keys(window, {"Tab", "Tab", "space"});

    QTRY_VERIFY_WITH_TIMEOUT(!confValue(conf, "sync/book").isEmpty(), 30000);
    QTest::qWait(300);
    testsupport::saveScreen("xtest-syncwindow-found");
    QCOMPARE(confValue(conf, "sync/url"), server.url().toString());
    QCOMPARE(confValue(conf, "sync/user"), QStringLiteral("anna"));
    const QString first = confValue(conf, "sync/book");
    const QString family = server.url().toString() + "anna/family/";
    const QString office = server.url().toString() + "anna/office/";
    QVERIFY2(first == family || first == office, qPrintable(first));

    // The list has the focus now: the other book, and back when that was not Family; each choice is saved.
    keys(window, {"Down"});
    QTRY_COMPARE_WITH_TIMEOUT(confValue(conf, "sync/book"), first == family ? office : family, 5000);
    if (first == family) {
        keys(window, {"Up"});
        QTRY_COMPARE_WITH_TIMEOUT(confValue(conf, "sync/book"), family, 5000);
    }

    // The tick, then "Sync now".
    keys(window, {"Tab", "space"});
    QTRY_COMPARE_WITH_TIMEOUT(confValue(conf, "sync/auto"), QStringLiteral("true"), 5000);
    keys(window, {"Tab", "space"});

    // Pulled: Bert is in the list; pushed: Ada is on the server, in Family only.
    const QString listFile = listFolder + "/list.txt";
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::readBytes(listFile).contains("Bert Brecht"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(cardsOnServer(server, "family").contains("FN:Ada Lovelace"), 30000);
    QVERIFY(!cardsOnServer(server, "office").contains("Ada Lovelace"));
    QTest::qWait(500);
    testsupport::saveScreen("xtest-syncwindow-synced");
    const auto pulled = gw::parseList(testsupport::readBytes(listFile).toStdString());
    QVERIFY(pulled);
    QCOMPARE(pulled->entryCount(), 2);
    const auto bert = std::find_if(pulled->entries.begin(), pulled->entries.end(),
                                   [](const gw::BirthdayEntry &e) { return e.name == "Bert Brecht"; });
    QVERIFY(bert != pulled->entries.end());
    QCOMPARE(bert->birthDay, std::string("10"));
    QCOMPARE(bert->birthMonth, std::string("2"));
    QCOMPARE(bert->birthYear, std::string("1898"));
    // Bert's card keeps what Gladwick does not know.
    QVERIFY(cardsOnServer(server, "family").contains("ORG:Theater"));

    keys(window, {"Escape"});
    QTest::qWait(300);
    closeGladwick(gladwick);
    if (QTest::currentTestFailed())
        return;

    // The password is changed on the server. At the next start the sync in the
    // background gets a 401 with the stored one: the sync window opens by
    // itself, the password field empty; the new one typed there syncs.
    const QString changed = password + "-new";
    server.stop();
    server.addUser("anna", changed);
    QVERIFY2(server.start(), qPrintable(server.log()));
    const QByteArray claraCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:clara-1\r\nFN:Clara Schumann\r\n"
                                 "BDAY:1819-09-13\r\nEND:VCARD\r\n";
    QVERIFY(!server.putCard("anna", changed, "/anna/family/clara.vcf", claraCard).isEmpty());
    QProcess again;
    startGladwickWithKeyring(again, home.path());
    QVERIFY2(!testsupport::waitForWindow("^GLADWICK v\\.1\\.3$").isEmpty(), "the main window did not appear");
    const QString asking = testsupport::waitForWindow("^Address book sync$");
    QVERIFY2(!asking.isEmpty(), "the sync window did not open for the refused password");
    QTest::qWait(400);
    testsupport::saveScreen("xtest-syncwindow-refused");
    QVERIFY(!testsupport::readBytes(listFile).contains("Clara Schumann"));
    // The password field has the focus; then plain http, Find, the list, the tick, "Sync now".
    type(asking, changed);
    keys(asking, {"Tab", "Tab", "Tab", "Tab", "Tab", "space"});
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::readBytes(listFile).contains("Clara Schumann"), 30000);
    QTest::qWait(300);
    keys(asking, {"Escape"});
    QTest::qWait(300);
    closeGladwick(again);

    // The passwords went to the secret store (its file is encrypted), never into a file as they are.
    QVERIFY(!filesHolding(home.path() + "/.local/share/keyrings", "").isEmpty());
    for (const QString &p : {password, changed}) {
        QCOMPARE(filesHolding(home.path(), p.toUtf8()), QStringList());
        QCOMPARE(filesHolding(home.path(), p.toUtf8().toBase64()), QStringList());
    }
}

QTEST_GUILESS_MAIN(XTestSyncWindow)
#include "xtest_syncwindow.moc"
