#include "core/duerule.h"
#include "core/language.h"
#include "core/settings.h"

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using gw::Settings;

namespace {

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Slot k holds "sk", so every line of a written file tells where it came from.
Settings numberedSettings()
{
    Settings s;
    for (int i = 0; i < Settings::slotCount; ++i)
        s.slots[static_cast<std::size_t>(i)] = "s" + std::to_string(i);
    return s;
}

QStringList slotTexts(const Settings &s)
{
    QStringList out;
    for (const std::string &slot : s.slots)
        out << QString::fromStdString(slot);
    return out;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gladwickWrite_data();
    void gladwickWrite();
    void reminderWrite();
    void reminderSlotsKept_data();
    void reminderSlotsKept();
    void saveAndLoad();
    void read_data();
    void read();
    void leadTimeDays_data();
    void leadTimeDays();
    void firstStart_data();
    void firstStart();
    void language_data();
    void language();
    void languageWidths_data();
    void languageWidths();
};

void TestSettings::gladwickWrite_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("storedX");
    QTest::addColumn<QByteArray>("storedY");

    QTest::newRow("on screen") << 120 << 45 << QByteArray("120") << QByteArray("45");
    QTest::newRow("minimised") << -32000 << -32000 << QByteArray("0") << QByteArray("0");
    QTest::newRow("-31999 is a position") << -31999 << -32001 << QByteArray("-31999") << QByteArray("0");
    QTest::newRow("left of the screen") << -8 << 0 << QByteArray("-8") << QByteArray("0");
}

void TestSettings::gladwickWrite()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, storedX);
    QFETCH(QByteArray, storedY);

    Settings settings = numberedSettings();
    const QByteArray bytes = bytesOf(gw::formatSettingsGladwick(settings, {x, y, 800, 455}));
    QVERIFY(!bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 14);
    for (int i = 0; i < 13; ++i)
        QVERIFY(lines[i].endsWith('\r') && lines[i].count('\r') == 1);
    QCOMPARE(bytes.count('\r'), 13);

    QCOMPARE(lines[3].chopped(1), storedX);
    QCOMPARE(lines[4].chopped(1), storedY);
    QCOMPARE(lines[5], QByteArray("800\r"));
    QCOMPARE(lines[6], QByteArray("455\r"));
    QCOMPARE(lines[12], QByteArray("s12\r"));
    QCOMPARE(lines[13], QByteArray("s13"));

    // The position is kept in memory, the size only goes to the file.
    QCOMPARE(QByteArray::fromStdString(settings[Settings::MainWindowX]), storedX);
    QCOMPARE(QByteArray::fromStdString(settings[Settings::MainWindowY]), storedY);
    QCOMPARE(settings[Settings::MainWindowWidth], std::string("s5"));
    QCOMPARE(settings[Settings::MainWindowHeight], std::string("s6"));
}

void TestSettings::reminderWrite()
{
    QCOMPARE(
        bytesOf(gw::formatSettingsReminder(numberedSettings())),
        QByteArray("s0\r\ns1\r\ns2\r\ns3\r\ns4\r\ns5\r\ns6\r\ns7\r\ns8\r\ns9\r\ns10\r\ns11\r\ns12\r\ns13"));
}

void TestSettings::saveAndLoad()
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("config.txt").toStdString();
    Settings written = numberedSettings();
    written.slots[14].clear(); // never stored
    written[Settings::SoundFile] = "/home/u/\xe9t\xe9.ogg";

    QVERIFY(gw::saveSettingsReminder(path, written));
    QCOMPARE(gw::loadSettings(path), std::optional<Settings>(written));

    QVERIFY(gw::saveSettingsGladwick(path, written, {-32000, 7, 640, 480}));
    const std::optional<Settings> loaded = gw::loadSettings(path);
    QVERIFY(loaded);
    QCOMPARE((*loaded)[Settings::MainWindowX], std::string("0"));
    QCOMPARE((*loaded)[Settings::MainWindowHeight], std::string("480"));
    QCOMPARE((*loaded)[Settings::SoundFile], written[Settings::SoundFile]);

    QVERIFY(!gw::loadSettings(QDir(dir.path()).filePath("missing.txt").toStdString()));
}

void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("slots");

    const QStringList fourteen = {"0",    "1",     "1",       "10", "20",    "800",  "455", "255",
                                  "NONE", "99999", "English", "0",  "99999", "NONE", ""};
    QTest::newRow("fourteen lines") << QByteArray("0\r\n1\r\n1\r\n10\r\n20\r\n800\r\n455\r\n255\r\nNONE\r\n"
                                                  "99999\r\nEnglish\r\n0\r\n99999\r\nNONE")
                                    << fourteen;
    QTest::newRow("bare lf") << QByteArray(
                                    "0\n1\n1\n10\n20\n800\n455\n255\nNONE\n99999\nEnglish\n0\n99999\nNONE")
                             << fourteen;

    QStringList shortSlots = QStringList{"3", "1", "1"} + QStringList(12);
    QTest::newRow("short file leaves slots empty") << QByteArray("3\r\n1\r\n1\r\n") << shortSlots;

    QStringList full;
    QByteArray longFile;
    for (int i = 0; i < 17; ++i) {
        longFile += "line" + QByteArray::number(i) + "\r\n";
        if (i < 15)
            full << "line" + QString::number(i);
    }
    QTest::newRow("lines past slot 14 ignored") << longFile << full;
    QTest::newRow("empty file") << QByteArray() << QStringList(15);
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBF"
                      "0\r\n1\r\n1\r\n10\r\n20\r\n800\r\n455\r\n255\r\nNONE\r\n"
                      "99999\r\nEnglish\r\n0\r\n99999\r\nNONE")
        << fourteen;
}

void TestSettings::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, slots);
    const std::optional<Settings> settings = gw::parseSettings(view(bytes));
    QVERIFY(settings);
    QCOMPARE(slotTexts(*settings), slots);
}

void TestSettings::leadTimeDays_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<int>("days");

    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("5") << QByteArray("5") << 5;
    QTest::newRow("6 is 10 days") << QByteArray("6") << 10;
    QTest::newRow("8 is 20 days") << QByteArray("8") << 20;
    QTest::newRow("9 is none") << QByteArray("9") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("negative") << QByteArray("-1") << 0;
    QTest::newRow("leading zero") << QByteArray("07") << 15;
    QTest::newRow("huge") << QByteArray("4294967302") << 0;
}

void TestSettings::leadTimeDays()
{
    QFETCH(QByteArray, index);
    QFETCH(int, days);
    QCOMPARE(gw::leadTimeDays(view(index)), days);
}

void TestSettings::firstStart_data()
{
    QTest::addColumn<QByteArray>("dataFolder");
    QTest::addColumn<QByteArray>("soundFile");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("expectedDataFolder");
    QTest::addColumn<QByteArray>("expectedSoundFile");
    QTest::addColumn<QByteArray>("expectedMode");

    QTest::newRow("default file, yes")
        << QByteArray("NONE") << QByteArray("NONE") << true << QByteArray("/opt/g/data")
        << QByteArray("/opt/g/data/birthday.ogg") << QByteArray("1");
    QTest::newRow("default file, no")
        << QByteArray("NONE") << QByteArray("NONE") << false << QByteArray("/opt/g/data")
        << QByteArray("/opt/g/data/birthday.ogg") << QByteArray("2");
    QTest::newRow("own sound kept") << QByteArray("/old/data") << QByteArray("/home/u/song.ogg") << true
                                    << QByteArray("/old/data") << QByteArray("/home/u/song.ogg")
                                    << QByteArray("1");
    QTest::newRow("only exactly NONE") << QByteArray("none") << QByteArray("NONE ") << false
                                       << QByteArray("none") << QByteArray("NONE ") << QByteArray("2");
}

void TestSettings::firstStart()
{
    QFETCH(QByteArray, dataFolder);
    QFETCH(QByteArray, soundFile);
    QFETCH(bool, answer);
    QFETCH(QByteArray, expectedDataFolder);
    QFETCH(QByteArray, expectedSoundFile);
    QFETCH(QByteArray, expectedMode);

    Settings settings = numberedSettings();
    settings[Settings::DataFolder] = dataFolder.toStdString();
    settings[Settings::SoundFile] = soundFile.toStdString();
    settings[Settings::UpdateCheckMode] = "0";
    Settings expected = settings;

    QStringList asked;
    gw::completeFirstStart(
        settings, "/opt/g/",
        [&](const std::string &title, const std::string &text) {
            asked << QString::fromStdString(title) << QString::fromStdString(text);
            return answer;
        },
        "Check?", "Look for new versions at every start?");

    QCOMPARE(asked, (QStringList{"Check?", "Look for new versions at every start?"}));
    expected[Settings::DataFolder] = expectedDataFolder.toStdString();
    expected[Settings::SoundFile] = expectedSoundFile.toStdString();
    expected[Settings::UpdateCheckMode] = expectedMode.toStdString();
    QCOMPARE(slotTexts(settings), slotTexts(expected));
}

void TestSettings::language_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("filled"); // slots that hold their line

    QTest::newRow("107 lines") << 107 << 107;
    QTest::newRow("100 lines: the widths read 0") << 100 << 100;
    QTest::newRow("lines past 107 are new texts") << 120 << 107;
    QTest::newRow("empty file") << 0 << 0;
}

void TestSettings::language()
{
    QFETCH(int, lines);
    QFETCH(int, filled);

    // Line k holds the number k+1000 in hexadecimal, so number() shows the reading rule too.
    QByteArray bytes;
    for (int k = 0; k < lines; ++k)
        bytes += "$" + QByteArray::number(k + 1000, 16) + (k + 1 < lines ? "\r\n" : "");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("English.txt");
    QVERIFY(testsupport::writeBytes(path, bytes));

    const std::optional<gw::LanguageTable> table = gw::loadLanguage(path.toStdString());
    QVERIFY(table);
    for (int slot = 0; slot < gw::LanguageTable::originalLineCount; ++slot) {
        const bool held = slot < filled;
        const auto t = static_cast<gw::Text>(slot);
        QCOMPARE(table->text(t).empty(), !held);
        QCOMPARE(table->number(t), held ? slot + 1000 : 0);
    }
    QCOMPARE(table->text(static_cast<gw::Text>(-1)), std::string());
    // Line 108 is a new text: the file's own when it has one, else the English compiled in.
    QCOMPARE(table->text(gw::Text::ImportContactsAction),
             lines > 107 ? std::string("$453") : gw::englishText(gw::Text::ImportContactsAction));
    QCOMPARE(table->text(static_cast<gw::Text>(168)), std::string()); // reserved, no text yet

    QVERIFY(!gw::loadLanguage(QDir(dir.path()).filePath("Klingon.txt").toStdString()));

    // A byte-order mark before the first text is no part of it.
    const std::optional<gw::LanguageTable> marked = gw::parseLanguage("\xEF\xBB\xBF"
                                                                      "ERROR\r\nsecond");
    QVERIFY(marked);
    QCOMPARE(marked->text(gw::Text::ErrorTitle), std::string("ERROR"));
    QCOMPARE(marked->text(gw::Text::FontArial15Missing), std::string("second"));
}

void TestSettings::languageWidths_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("ordinary") << QByteArray("95") << 95;
    QTest::newRow("10000 is the most") << QByteArray("10000") << 10000;
    QTest::newRow("above") << QByteArray("10001") << 10000;
    QTest::newRow("32-bit maximum") << QByteArray("2147483647") << 10000;
    QTest::newRow("32-bit minimum") << QByteArray("-2147483648") << 0;
    QTest::newRow("negative") << QByteArray("-5") << 0;
    QTest::newRow("low 32 bits kept") << QByteArray("4294967396") << 100;
    QTest::newRow("none") << QByteArray("wide") << 0;
}

void TestSettings::languageWidths()
{
    QFETCH(QByteArray, text);
    QByteArray bytes;
    for (int k = 0; k < 93; ++k)
        bytes += "x\r\n";
    const std::optional<gw::LanguageTable> table = gw::parseLanguage(QByteArray(bytes + text).toStdString());
    QVERIFY(table);
    QTEST(int(table->number(gw::Text::GiftHintWidth)), "width");
}

void TestSettings::reminderSlotsKept_data()
{
    QTest::addColumn<QString>("base"); // slots 9 and 12, and the theme colour
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing changed") << "10 20 5"
                                     << "10 20 5"
                                     << "10 20 5"
                                     << "10 20 5";
    QTest::newRow("Reminder moved its window") << "10 20 5"
                                               << "300 400 5"
                                               << "10 20 5"
                                               << "300 400 5";
    QTest::newRow("only one slot changed there") << "10 20 5"
                                                 << "10 400 5"
                                                 << "10 20 5"
                                                 << "10 400 5";
    QTest::newRow("other slots stay mine") << "10 20 5"
                                           << "10 20 9"
                                           << "10 20 7"
                                           << "10 20 7";
}

void TestSettings::reminderSlotsKept()
{
    QFETCH(QString, base);
    QFETCH(QString, disk);
    QFETCH(QString, mine);
    QFETCH(QString, expected);
    const auto settingsFrom = [](const QString &words) {
        const QStringList w = words.split(' ');
        gw::Settings s;
        s[gw::Settings::ReminderWindowX] = w[0].toStdString();
        s[gw::Settings::ReminderWindowY] = w[1].toStdString();
        s[gw::Settings::ThemeColour] = w[2].toStdString();
        return s;
    };
    gw::Settings mineSettings = settingsFrom(mine);
    gw::takeReminderSlots(mineSettings, settingsFrom(base), settingsFrom(disk));
    QCOMPARE(mineSettings, settingsFrom(expected));
}

QTEST_APPLESS_MAIN(TestSettings)
#include "test_settings.moc"
