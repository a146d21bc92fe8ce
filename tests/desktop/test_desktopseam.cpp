// The small desktop services both programs share: folders, autostart entry,
// texts crossing to and from widgets, file filters, shop address, hover.
#include "desktop/autostart.h"
#include "desktop/giftsearch.h"
#include "desktop/hoverhighlight.h"
#include "desktop/qtdesktopservices.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestDesktopSeam : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsFolderFollowsXdg();
    void documentsFolderIsCreated_data();
    void documentsFolderIsCreated();
    void autostartEntry_data();
    void autostartEntry();
    void autostartEntryBlocked();
    void storedTexts_data();
    void storedTexts();
    void fileFilters();
    void saveFileChooser_data();
    void saveFileChooser();
    void addresses_data();
    void addresses();
    void giftSearch_data();
    void giftSearch();
    void hoverColours();
};

void TestDesktopSeam::settingsFolderFollowsXdg()
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QCOMPARE(gw::pathText(gw::resolveProfile({}).settingsFile()),
             dir.path() + "/Corvane/Gladwick/v.1.3/config.txt");
    QCOMPARE(gw::pathText(gw::resolveProfile({}).appConfigFile()),
             dir.path() + "/Corvane/Gladwick/v.1.3/gladwick.conf");
    qputenv("XDG_CONFIG_HOME", "");
    QCOMPARE(gw::pathText(gw::resolveProfile({}).settingsFolder()),
             QDir::homePath() + "/.config/Corvane/Gladwick/v.1.3");
}

void TestDesktopSeam::documentsFolderIsCreated_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // user-dirs.dirs, none when empty
    QTest::addColumn<QString>("expected");    // below HOME
    QTest::newRow("no user dirs") << QByteArray() << "/Documents/";
    QTest::newRow("xdg-user-dirs") << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n") << "/Papiere/";
}

void TestDesktopSeam::documentsFolderIsCreated()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, expected);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (!userDirs.isEmpty())
        QVERIFY(testsupport::writeBytes(config.path() + "/user-dirs.dirs", userDirs));
    const QString documents = gw::documentsFolder();
    QCOMPARE(documents, QDir::homePath() + expected);
    QVERIFY(QDir(documents).exists());
    const gw::ProfileLayout profile = gw::resolveProfile("/fallback/");
    QCOMPARE(gw::pathText(profile.listFileFolder()), documents + "Corvane/Gladwick/v.1.3");
    QCOMPARE(gw::pathText(profile.listFile()), documents + "Corvane/Gladwick/v.1.3/list.txt");
    QCOMPARE(gw::pathText(profile.documents), documents);
    QDir(documents).removeRecursively();
}

void TestDesktopSeam::autostartEntry_data()
{
    QTest::addColumn<QString>("reminder");
    QTest::addColumn<QByteArray>("exec");
    QTest::addColumn<QByteArray>("tryExec"); // a string value: no quotes, its own escapes only
    QTest::newRow("blanks and quotes")
        << "/opt/My \"Apps\"/data/Reminder" << QByteArray(R"(Exec="/opt/My \\"Apps\\"/data/Reminder")")
        << QByteArray(R"(TryExec=/opt/My "Apps"/data/Reminder)");
    QTest::newRow("backslash") << "/opt/a\\b/data/Reminder"
                               << QByteArray(R"(Exec="/opt/a\\\\b/data/Reminder")")
                               << QByteArray(R"(TryExec=/opt/a\\b/data/Reminder)");
    QTest::newRow("percent is no field code")
        << "/opt/100% sure/data/Reminder" << QByteArray(R"(Exec="/opt/100%% sure/data/Reminder")")
        << QByteArray(R"(TryExec=/opt/100% sure/data/Reminder)");
    QTest::newRow("line break") << "/opt/a\nb/data/Reminder"
                                << QByteArray(R"(Exec="/opt/a\nb/data/Reminder")")
                                << QByteArray(R"(TryExec=/opt/a\nb/data/Reminder)");
    QTest::newRow("dollar and backtick")
        << "/opt/$HOME`x`/data/Reminder" << QByteArray(R"(Exec="/opt/\\$HOME\\`x\\`/data/Reminder")")
        << QByteArray(R"(TryExec=/opt/$HOME`x`/data/Reminder)");
}

void TestDesktopSeam::autostartEntry()
{
    QFETCH(QString, reminder);
    QFETCH(QByteArray, exec);
    QFETCH(QByteArray, tryExec);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QVERIFY(gw::registerAutostartEntry(reminder));
    const QString file = dir.path() + "/autostart/gladwick-reminder.desktop";
    const QByteArray entry = testsupport::readBytes(file);
    QVERIFY(entry.startsWith("[Desktop Entry]\n"));
    QVERIFY(entry.contains("\nName=Gladwick Reminder\n"));
    QVERIFY(entry.contains("\nType=Application\n"));
    QVERIFY2(entry.contains(QByteArray("\n" + exec + "\n")), entry.constData());
    QVERIFY2(entry.contains(QByteArray("\n" + tryExec + "\n")), entry.constData());

    QProcess validate;
    validate.start("desktop-file-validate", {file});
    QVERIFY(validate.waitForFinished());
    const QByteArray complaints = validate.readAllStandardOutput() + validate.readAllStandardError();
    QVERIFY2(validate.exitCode() == 0 && complaints.isEmpty(), complaints.constData());
}

void TestDesktopSeam::autostartEntryBlocked()
{
    // A plain file where the folder should be: the entry cannot be written.
    QTemporaryDir blocked;
    QVERIFY(testsupport::writeBytes(blocked.path() + "/autostart", "x"));
    qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
    QVERIFY(!gw::registerAutostartEntry("/opt/g/data/Reminder"));
}

void TestDesktopSeam::storedTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("plain") << "Anna" << QByteArray("Anna");
    QTest::newRow("blanks kept") << " Anna " << QByteArray(" Anna ");
    QTest::newRow("crlf") << "a\r\nb" << QByteArray("a b");
    QTest::newRow("lf and cr") << "a\nb\rc" << QByteArray("a b c");
    QTest::newRow("nul dropped") << QString("a") + QChar(0) + "b" << QByteArray("ab");
    QTest::newRow("utf-8") << QString::fromUtf8("Jörg") << QByteArray("J\xc3\xb6rg");
}

void TestDesktopSeam::storedTexts()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QCOMPARE(QByteArray::fromStdString(gw::toStored(typed)), stored);
    QCOMPARE(gw::toQt(std::string(stored.constData(), static_cast<std::size_t>(stored.size()))),
             QString::fromUtf8(stored));
}

void TestDesktopSeam::fileFilters()
{
    QCOMPARE(gw::toQtFileFilters("Sounds (*.wav,*.ogg)|*.wav;*.ogg|FLAC(*.flac)|*.flac"),
             QString("Sounds (*.wav,*.ogg) (*.wav *.ogg);;FLAC(*.flac) (*.flac)"));
}

void TestDesktopSeam::saveFileChooser_data()
{
    QTest::addColumn<QString>("suggested"); // "%D" stands for the documents folder
    QTest::addColumn<QString>("startsAt");
    QTest::newRow("a name lands in the documents folder") << "birthdays.ics"
                                                          << "%Dbirthdays.ics";
    QTest::newRow("a path stays") << "%Dsub/b.ics"
                                  << "%Dsub/b.ics";
}

void TestDesktopSeam::saveFileChooser()
{
    QFETCH(QString, suggested);
    QFETCH(QString, startsAt);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString documents = gw::documentsFolder();
    QVERIFY(QDir().mkpath(documents + "sub"));
    suggested.replace("%D", documents);
    startsAt.replace("%D", documents);

    QString seenTitle, seenStart;
    QStringList seenFilters;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seenTitle = dialog->windowTitle();
        seenFilters = dialog->nameFilters();
        seenStart = dialog->selectedFiles().value(0);
        static_cast<QDialog *>(dialog)->accept(); // runs QFileDialog::accept
    });
    poll.start(20);
    gw::QtDesktopServices desktop;
    const QString chosen =
        desktop.chooseSaveFile(nullptr, "Export", {"iCalendar (*.ics)", "All files (*)"}, suggested);
    QCOMPARE(chosen, startsAt); // accepted as suggested
    QCOMPARE(seenTitle, QString("Export"));
    QCOMPARE(seenFilters, (QStringList{"iCalendar (*.ics)", "All files (*)"}));
    QCOMPARE(seenStart, startsAt);
    QDir(documents).removeRecursively();
}

void TestDesktopSeam::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::newRow("full address") << "https://social.example/anna?x=1&y=%26"
                                  << "https://social.example/anna?x=1&y=%26";
    QTest::newRow("without a scheme") << "www.social.example/anna"
                                      << "http://www.social.example/anna";
    QTest::newRow("blanks around it") << "  https://a.example/b "
                                      << "https://a.example/b";
    const QString shop = gw::giftSearchAddress("Tom & \"Jerry\" 100%");
    QTest::newRow("gift search keeps its encoding") << shop << shop;
}

void TestDesktopSeam::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    QCOMPARE(gw::addressToUrl(address).toString(QUrl::FullyEncoded), url);
}

void TestDesktopSeam::giftSearch_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("value");
    QTest::newRow("word") << "Buch"
                          << "Buch";
    QTest::newRow("two words") << "Buch Tee"
                               << "Buch%20Tee";
    QTest::newRow("three characters") << "Tee"
                                      << "Tee";
    QTest::newRow("two characters") << "CD"
                                    << "geschenk";
    QTest::newRow("empty") << ""
                           << "geschenk";
    QTest::newRow("ampersand and quote") << "Tom & \"Jerry\""
                                         << "Tom%20%26%20%22Jerry%22";
    QTest::newRow("two characters, three UTF-16 units")
        << QString::fromUtf8("a\xf0\x9f\x8e\x81") << "geschenk";
    QTest::newRow("umlaut as utf-8") << QString::fromUtf8("Bücher") << "B%C3%BCcher";
}

void TestDesktopSeam::giftSearch()
{
    QFETCH(QString, keywords);
    QFETCH(QString, value);
    const QString address = gw::giftSearchAddress(keywords);
    QVERIFY(address.contains("/gp/search?ie=UTF8&camp=1638&creative=6742&index=aps&keywords=" + value +
                             "&linkCode=ur2&tag=marlpit0k-21"));
    QVERIFY(address.endsWith("&linkCode=ur2&tag=marlpit0k-21"));
}

void TestDesktopSeam::hoverColours()
{
    QWidget area;
    area.resize(200, 100);
    area.move(50, 60);
    area.show();
    QLabel link(&area);
    QPoint cursor;
    gw::HoverHighlight hover([](QPoint p) { return p.x() > 100; }, QColor(50, 140, 50), QColor(0, 0, 0));
    hover.cursorPosition = [&] { return cursor; };
    hover.watch(&area, &link);

    cursor = area.mapToGlobal(QPoint(150, 10));
    hover.tick();
    QCOMPARE(link.palette().color(QPalette::WindowText), QColor(50, 140, 50));
    cursor = area.mapToGlobal(QPoint(50, 10));
    hover.tick();
    QCOMPARE(link.palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // Outside the client area both coordinates count as -1.
    QCOMPARE(gw::HoverHighlight::clientPosition(&area, area.mapToGlobal(QPoint(250, 10))), QPoint(-1, -1));
    QCOMPARE(gw::HoverHighlight::clientPosition(nullptr, QPoint(0, 0)), QPoint(-1, -1));
    hover.watch(nullptr, nullptr);
    hover.tick(); // nothing to colour: nothing happens
}

QTEST_MAIN(TestDesktopSeam)
#include "test_desktopseam.moc"
