// Gladwick's start-up and close path, in-process on a private profile: the
// files of a first and a second start byte for byte, and every fatal error
// with its exact message and nothing written.
#include "appfixture.h"
#include "core/settings.h"
#include "desktop/textconv.h"
#include "desktop/windowplacement.h"
#include "fakedesktopservices.h"
#include "gladwick/app.h"
#include "gladwick/mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <map>
#include <optional>

#include <sys/stat.h>

using testsupport::FakeDesktopServices;

using namespace appfixture;

namespace {

// Puts environment variables back as they were when it ends.
struct EnvironmentKept {
    std::map<QByteArray, std::optional<QByteArray>> kept;
    explicit EnvironmentKept(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            kept[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    ~EnvironmentKept()
    {
        for (const auto &[name, value] : kept) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartThenSecond();
    void firstStartAnsweredNo();
    void firstStartFollowsTheLocale_data();
    void firstStartFollowsTheLocale();
    void fatalErrors_data();
    void fatalErrors();
    void listUnwritableAtClose();
    void byteOrderMarksKeepTheList();
    void storedGeometryBroughtOnScreen_data();
    void storedGeometryBroughtOnScreen();
    void extremeNumbersLayOutCleanly_data();
    void extremeNumbersLayOutCleanly();
    void hoverRule_data();
    void hoverRule();
};

void TestStartup::firstStartThenSecond()
{
    Profile profile;
    ProgramFolder program;
    {
        FakeDesktopServices desktop;
        desktop.yesNoAnswers.enqueue(true);
        gw::GladwickApp app(optionsFor(program, desktop));
        QVERIFY(app.startUp());
        QVERIFY(!app.hasEnded());

        // The folders, the seeded settings and the list from the shipped seed.
        QVERIFY(QFileInfo(profile.config()).isFile());
        QCOMPARE(testsupport::readBytes(profile.list()), QByteArray("0\r\n"));
        const QByteArray entry = testsupport::readBytes(profile.autostart());
        QVERIFY(entry.contains(
            QByteArray("Exec=\"" + QByteArray::fromStdString(program.path()) + "data/Reminder\"\n")));

        // Only the first-start question, answered Yes: the checker starts at once.
        QCOMPARE(desktop.questions.size(), 1);
        QCOMPARE(desktop.questions[0].title, gw::toQt(app.language().text(gw::Text::UpdateQuestionTitle)));
        QCOMPARE(desktop.questions[0].text, gw::toQt(app.language().text(gw::Text::UpdateQuestionText)));
        QCOMPARE(desktop.startedPrograms.size(), 1);
        QCOMPARE(desktop.startedPrograms[0].program,
                 QString::fromStdString(program.path()) + "data/revscout/Corv Revscout");
        QCOMPARE(desktop.startedPrograms[0].arguments, (QStringList{"1", "English"}));
        QCOMPARE(desktop.startedPrograms[0].workingFolder,
                 QString::fromStdString(program.path()) + "data/revscout/");
        QVERIFY(app.mainWindow()->updateCheckAction()->isChecked());
        QCOMPARE(app.mainWindow()->windowTitle(), QString("GLADWICK v.1.3"));

        const QList<QByteArray> lines = settingsLines(profile.config());
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines[2], QByteArray("1\r"));  // autostart done
        QCOMPARE(lines[11], QByteArray("1\r")); // version check at every start
        QCOMPARE(lines[8], QByteArray::fromStdString(program.path()) + "data/birthday.ogg\r");
        QCOMPARE(lines[13], QByteArray::fromStdString(program.path()) + "data");

        app.mainWindow()->placeWindow(40, 50, 700, 500);
        app.closePath();
        QVERIFY(app.hasEnded());
        QCOMPARE(testsupport::readBytes(profile.list()), QByteArray("0\r\n"));
        const QList<QByteArray> closed = settingsLines(profile.config());
        QCOMPARE(closed.size(), 14);
        QCOMPARE(closed[5], QByteArray("700\r"));
        QCOMPARE(closed[6], QByteArray("500\r"));
        QVERIFY(!closed[13].endsWith('\r'));
    }
    {
        // Second start: nothing copied, created or asked.
        const auto before = snapshot(profile.dir.path());
        FakeDesktopServices desktop;
        gw::GladwickApp app(optionsFor(program, desktop));
        QVERIFY(app.startUp());
        QVERIFY(desktop.questions.isEmpty());
        QVERIFY(desktop.messages.isEmpty());
        QCOMPARE(snapshot(profile.dir.path()), before);
        QCOMPARE(desktop.startedPrograms.size(), 1); // the automatic check
    }
}

void TestStartup::firstStartAnsweredNo()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    desktop.yesNoAnswers.enqueue(false);
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    QCOMPARE(settingsLines(profile.config())[11], QByteArray("2\r"));
    QVERIFY(desktop.startedPrograms.isEmpty());
    QVERIFY(!app.mainWindow()->updateCheckAction()->isChecked());
}

void TestStartup::firstStartFollowsTheLocale_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("settingsThere");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancel"); // Qt's own standard button

    QTest::newRow("German desktop") << QByteArray() << QByteArray("de_DE.UTF-8") << false << "Deutsch"
                                    << "Abbrechen";
    QTest::newRow("French desktop") << QByteArray() << QByteArray("fr_FR.UTF-8") << false << "Français"
                                    << "Annuler";
    QTest::newRow("Brazilian desktop") << QByteArray() << QByteArray("pt_BR.UTF-8") << false << "Português"
                                       << "Cancelar";
    QTest::newRow("LC_ALL before LANG")
        << QByteArray("C.UTF-8") << QByteArray("de_DE.UTF-8") << false << "English"
        << "Cancel";
    QTest::newRow("a language without a file")
        << QByteArray() << QByteArray("sv_SE.UTF-8") << false << "English"
        << "Cancel";
    QTest::newRow("not at a later start") << QByteArray() << QByteArray("de_DE.UTF-8") << true << "English"
                                          << "Cancel";
}

void TestStartup::firstStartFollowsTheLocale()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lang);
    QFETCH(bool, settingsThere);
    QFETCH(QString, language);
    QFETCH(QString, cancel);
    const EnvironmentKept environment({"LC_ALL", "LANG"});
    qputenv("LC_ALL", lcAll);
    qputenv("LANG", lang);
    Profile profile;
    ProgramFolder program;
    if (settingsThere) {
        prepareProfile(profile, program, {}, {{gw::Settings::UpdateCheckMode, "0"}});
    }
    FakeDesktopServices desktop;
    desktop.yesNoAnswers.enqueue(true);
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());

    // Stored as a menu choice, and the first question already in that language.
    QCOMPARE(settingsLines(profile.config())[10], language.toUtf8() + '\r');
    const auto shipped =
        gw::loadLanguage(gw::pathBytes(program.qpath() + "data/language/" + language + ".txt"));
    QVERIFY(shipped);
    QCOMPARE(desktop.questions.size(), 1);
    QCOMPARE(desktop.questions[0].text, gw::toQt(shipped->text(gw::Text::UpdateQuestionText)));
    QCOMPARE(app.mainWindow()->findChild<QTabBar *>()->tabText(0), gw::toQt(shipped->text(gw::Text::TabAll)));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), cancel);
}

void TestStartup::fatalErrors_data()
{
    QTest::addColumn<QString>("spoil"); // what is wrong before the start
    QTest::addColumn<QString>("title"); // "slot0" for the language's title
    QTest::addColumn<QString>("text");  // %P program folder, %H profile; "slotN" for a language text
    QTest::addColumn<bool>("beep");

    QTest::newRow("settings folder blocked")
        << "file:config/Corvane/Gladwick"
        << "ERROR"
        << "Couldn't create the folder: %H/config/Corvane/Gladwick/v.1.3" << true;
    QTest::newRow("list folder blocked")
        << "file:Documents/Corvane"
        << "ERROR"
        << "Couldn't create the folder: %H/Documents/Corvane/Gladwick" << true;
    QTest::newRow("no seed settings") << "remove:data/config.txt"
                                      << "ERROR"
                                      << "Couldn't copy: 'data/config.txt' to the directory: "
                                         "'%H/config/Corvane/Gladwick/v.1.3/config.txt"
                                      << false;
    QTest::newRow("settings unreadable")
        << "dir:config/Corvane/Gladwick/v.1.3/config.txt"
        << "ERROR"
        << "Couldn't find: %H/config/Corvane/Gladwick/v.1.3/config.txt" << true;
    QTest::newRow("language missing") << "language:Klingon"
                                      << "ERROR"
                                      << "Couldn't find: 'data/language/Klingon.txt'" << true;
    QTest::newRow("no seed list") << "remove:data/list.txt"
                                  << "ERROR"
                                  << "Couldn't copy: 'data/list.txt' to the directory: "
                                     "'%H/Documents/Corvane/Gladwick/v.1.3/list.txt"
                                  << false;
    QTest::newRow("list unreadable") << "dir:Documents/Corvane/Gladwick/v.1.3/list.txt"
                                     << "slot0"
                                     << "slot6" << true;
    QTest::newRow("list too long") << "list:501\r\n"
                                   << "slot0"
                                   << "slot6" << true;
    QTest::newRow("list negative") << "list:-1\r\n"
                                   << "slot0"
                                   << "slot6" << true;
    // Read as 0 or 1 entries, they would be written back over the list at close.
    QTest::newRow("list counts 2^32") << "list:4294967296\r\nAnna\r\n1"
                                      << "slot0"
                                      << "slot6" << true;
    QTest::newRow("list counts 2^32 + 1") << "list:4294967297\r\nAnna\r\n1"
                                          << "slot0"
                                          << "slot6" << true;
    QTest::newRow("list counts none but has entries") << "list:0\r\nAnna\r\n1"
                                                      << "slot0"
                                                      << "slot6" << true;
    QTest::newRow("list is an endless device") << "link:Documents/Corvane/Gladwick/v.1.3/list.txt"
                                               << "slot0"
                                               << "slot6" << true;
    QTest::newRow("list is a pipe") << "fifo:Documents/Corvane/Gladwick/v.1.3/list.txt"
                                    << "slot0"
                                    << "slot6" << true;
    QTest::newRow("settings are an endless device")
        << "link:config/Corvane/Gladwick/v.1.3/config.txt"
        << "ERROR"
        << "Couldn't find: %H/config/Corvane/Gladwick/v.1.3/config.txt" << true;
    QTest::newRow("settings are a pipe")
        << "fifo:config/Corvane/Gladwick/v.1.3/config.txt"
        << "ERROR"
        << "Couldn't find: %H/config/Corvane/Gladwick/v.1.3/config.txt" << true;
    QTest::newRow("language name leaves the folder") << "language:../list"
                                                     << "ERROR"
                                                     << "Couldn't find: 'data/language/../list.txt'" << true;
    QTest::newRow("language name is a path") << "language:/etc/some"
                                             << "ERROR"
                                             << "Couldn't find: 'data/language//etc/some.txt'" << true;
    QTest::newRow("language name is hidden") << "language:.English"
                                             << "ERROR"
                                             << "Couldn't find: 'data/language/.English.txt'" << true;
}

void TestStartup::fatalErrors()
{
    QFETCH(QString, spoil);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, beep);

    Profile profile;
    ProgramFolder program;
    const QString home = profile.dir.path();
    const QString kind = spoil.section(u':', 0, 0);
    const QString what = spoil.section(u':', 1);
    if (kind == "file") {
        QVERIFY(testsupport::writeBytes(home + "/" + what, "in the way"));
    } else if (kind == "dir") {
        QVERIFY(QDir().mkpath(home + "/" + what));
    } else if (kind == "remove") {
        QVERIFY(QFile::remove(QString::fromStdString(program.path()) + what));
    } else if (kind == "language") {
        QByteArray config =
            testsupport::readBytes(QString::fromStdString(program.path()) + "data/config.txt");
        QList<QByteArray> lines = config.split('\n');
        lines[10] = what.toUtf8() + "\r";
        QVERIFY(testsupport::writeBytes(profile.config(), lines.join('\n')));
    } else if (kind == "list") {
        QVERIFY(testsupport::writeBytes(profile.list(), what.toUtf8()));
    } else if (kind == "link") {
        QVERIFY(QDir().mkpath(QFileInfo(home + "/" + what).path()));
        QFile::remove(home + "/" + what);
        QVERIFY(QFile::link("/dev/zero", home + "/" + what));
    } else if (kind == "fifo") {
        QVERIFY(QDir().mkpath(QFileInfo(home + "/" + what).path()));
        QFile::remove(home + "/" + what);
        QCOMPARE(::mkfifo(QFile::encodeName(home + "/" + what).constData(), 0600), 0);
    }

    const auto before = snapshot(home);
    FakeDesktopServices desktop;
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(!app.startUp());
    QVERIFY(app.hasEnded());
    QCOMPARE(desktop.messages.size(), 1);
    const auto resolve = [&](QString s) {
        if (s.startsWith("slot"))
            return gw::toQt(app.language().text(static_cast<gw::Text>(s.mid(4).toInt())));
        return s.replace("%P", QString::fromStdString(program.path())).replace("%H", home);
    };
    QCOMPARE(desktop.messages[0].title, resolve(title));
    QCOMPARE(desktop.messages[0].text, resolve(text));
    QCOMPARE(desktop.messages[0].beepBefore, beep);
    QVERIFY(desktop.startedPrograms.isEmpty());

    // Folders the start created before the error may stay; no file was written.
    auto after = snapshot(home);
    for (auto it = after.begin(); it != after.end();) {
        if (it->second == "<dir>" && !before.count(it->first))
            it = after.erase(it);
        else
            ++it;
    }
    // The seeded settings file is the one file a start may put in place before it fails.
    const QByteArray seed =
        testsupport::readBytes(QString::fromStdString(program.path()) + "data/config.txt");
    if (!before.count(profile.config()) && after.count(profile.config()) && after[profile.config()] == seed)
        after.erase(profile.config());
    QCOMPARE(after, before);
}

void TestStartup::listUnwritableAtClose()
{
    Profile profile;
    ProgramFolder program;
    FakeDesktopServices desktop;
    desktop.yesNoAnswers.enqueue(false);
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    const QByteArray settingsBefore = testsupport::readBytes(profile.config());
    QVERIFY(QFile::remove(profile.list()));
    QVERIFY(QDir().mkpath(profile.list())); // a folder where the file should be
    app.mainWindow()->placeWindow(10, 10, 900, 700);
    app.closePath(); // "try again?" answered No: the rescue file
    QVERIFY(app.hasEnded());
    QCOMPARE(desktop.questions.last().text, gw::toQt(app.language().text(gw::Text::CloseSaveFailed)));
    QVERIFY(desktop.questions.last().beepBefore);
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY(desktop.messages[0].text.startsWith("The birthday list was kept in "));
    QVERIFY(QFileInfo::exists(QFileInfo(profile.config()).path() + "/rescued-list.txt"));
    // With the list kept, the settings are written as at any close.
    QVERIFY(testsupport::readBytes(profile.config()) != settingsBefore);
}

void TestStartup::byteOrderMarksKeepTheList()
{
    // What many editors put before the first line.
    const QByteArray mark("\xEF\xBB\xBF");
    Profile profile;
    ProgramFolder program;
    gw::BirthdayList list;
    list.entries = {entry("Anna", 3, 4, 1990), entry("Ben", 5, 6, 1985)};
    prepareProfile(profile, program, list);
    QVERIFY(testsupport::writeBytes(profile.list(), mark + testsupport::readBytes(profile.list())));
    QVERIFY(testsupport::writeBytes(profile.config(), mark + testsupport::readBytes(profile.config())));

    FakeDesktopServices desktop;
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    QVERIFY(desktop.messages.isEmpty());
    app.mainWindow()->placeWindow(10, 10, 900, 700);
    app.closePath();
    QVERIFY(desktop.messages.isEmpty());

    // Written back with every entry (and without the mark, as the format has none).
    QCOMPARE(testsupport::readBytes(profile.list()), QByteArray::fromStdString(gw::formatList(list)));
    const QList<QByteArray> lines = settingsLines(profile.config());
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[0], QByteArray("0\r"));
    QCOMPARE(lines[10], QByteArray("English\r"));
}

void TestStartup::storedGeometryBroughtOnScreen_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("size"); // empty: the screen's

    QTest::newRow("as stored") << "20"
                               << "30"
                               << "1100"
                               << "760" << QSize(1100, 760);
    QTest::newRow("32-bit maximum sizes") << "20"
                                          << "30"
                                          << "2147483647"
                                          << "2147483647" << QSize();
    QTest::newRow("width 0") << "20"
                             << "30"
                             << "0"
                             << "760" << QSize(900, 760);
    QTest::newRow("width -") << "20"
                             << "30"
                             << "-"
                             << "760" << QSize(900, 760);
    QTest::newRow("height NONE") << "20"
                                 << "30"
                                 << "1100"
                                 << "NONE" << QSize(1100, 660);
    QTest::newRow("top at the 32-bit maximum") << "20"
                                               << "2147483647"
                                               << "900"
                                               << "660" << QSize(900, 660);
}

void TestStartup::storedGeometryBroughtOnScreen()
{
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, size);

    Profile profile;
    ProgramFolder program;
    prepareProfile(profile, program, {},
                   {{gw::Settings::MainWindowX, x.toStdString()},
                    {gw::Settings::MainWindowY, y.toStdString()},
                    {gw::Settings::MainWindowWidth, width.toStdString()},
                    {gw::Settings::MainWindowHeight, height.toStdString()}});
    FakeDesktopServices desktop;
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    gw::MainWindow *window = app.mainWindow();
    QVERIFY(window->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Larger than the screen's work area with a frame, it is made to fit.
    const QSize room =
        QGuiApplication::primaryScreen()->availableGeometry().size().shrunkBy(gw::expectedFrame());
    const QSize expected = (size.isValid() ? size : screen.size()).boundedTo(room);
    QCOMPARE(QSize(window->innerWidth(), window->innerHeight()), expected);
    QVERIFY(window->frameGeometry().intersects(screen));

    // What is written back is what was used.
    const gw::MainWindowGeometry used = window->geometryForSettings();
    app.closePath();
    const QList<QByteArray> lines = settingsLines(profile.config());
    QCOMPARE(lines[3], QByteArray::number(used.x) + "\r");
    QCOMPARE(lines[4], QByteArray::number(used.y) + "\r");
    QCOMPARE(lines[5], QByteArray::number(expected.width()) + "\r");
    QCOMPARE(lines[6], QByteArray::number(expected.height()) + "\r");
}

// Widths near the 32-bit limits in the language file and a window at its
// limits: the layout and the hover rule compute without a signed overflow
// (the test build aborts on one).
void TestStartup::extremeNumbersLayOutCleanly_data()
{
    QTest::addColumn<QByteArray>("width");
    QTest::newRow("32-bit maximum") << QByteArray("2147483647");
    QTest::newRow("32-bit minimum") << QByteArray("-2147483648");
}

void TestStartup::extremeNumbersLayOutCleanly()
{
    QFETCH(QByteArray, width);
    Profile profile;
    ProgramFolder program;
    QList<QByteArray> lines =
        testsupport::readBytes(program.qpath() + "data/language/English.txt").split('\n');
    for (int slot : {93, 99, 100, 101, 102, 103, 104, 105})
        lines[slot] = width + "\r";
    QVERIFY(testsupport::writeBytes(program.qpath() + "data/language/Extreme.txt", lines.join('\n')));
    prepareProfile(profile, program, {},
                   {{gw::Settings::LanguageName, "Extreme"},
                    {gw::Settings::MainWindowX, "2147483647"},
                    {gw::Settings::MainWindowY, "2147483647"},
                    {gw::Settings::MainWindowWidth, "2147483647"},
                    {gw::Settings::MainWindowHeight, "-2147483648"}});
    FakeDesktopServices desktop;
    gw::GladwickApp app(optionsFor(program, desktop));
    QVERIFY(app.startUp());
    gw::MainWindow *window = app.mainWindow();
    window->layoutMainWindow();
    for (const QPoint pos : {QPoint(0, 0), QPoint(INT_MAX, INT_MAX), QPoint(INT_MIN, INT_MIN)})
        gw::GladwickApp::hoverInside(pos, window->innerWidth(), window->innerHeight(),
                                     app.language().number(gw::Text::GiftHintWidth));
    // The true comparison, not a wrapped one: INT_MIN lies right of INT_MIN - INT_MAX - 62.
    QVERIFY(gw::GladwickApp::hoverInside(QPoint(INT_MIN, 0), INT_MIN, INT_MIN, INT_MAX));
    app.closePath();
    QVERIFY(desktop.messages.isEmpty());
}

void TestStartup::hoverRule_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("hintWidth");
    QTest::addColumn<bool>("inside");
    // W 700, H 500: inside is x > 700 - w - 62 and y > 450.
    QTest::newRow("corner") << QPoint(690, 480) << 60 << true;
    QTest::newRow("left edge") << QPoint(578, 480) << 60 << false;
    QTest::newRow("just right of it") << QPoint(579, 480) << 60 << true;
    QTest::newRow("top edge") << QPoint(690, 450) << 60 << false;
    QTest::newRow("just below it") << QPoint(690, 451) << 60 << true;
    QTest::newRow("outside the window") << QPoint(-1, -1) << 60 << false;
    QTest::newRow("no hint width") << QPoint(637, 480) << 0 << false;
    QTest::newRow("no hint width, inside") << QPoint(639, 480) << 0 << true;
}

void TestStartup::hoverRule()
{
    QFETCH(QPoint, pos);
    QFETCH(int, hintWidth);
    QFETCH(bool, inside);
    QCOMPARE(gw::GladwickApp::hoverInside(pos, 700, 500, hintWidth), inside);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
