// The command line's Qt-free folder resolution gives the folders the desktop
// resolver (QStandardPaths, QDir) gives for the same environment and files.
#include "core/xdgfolders.h"
#include "desktop/userfolders.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestXdgFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void agreesWithTheDesktop_data();
    void agreesWithTheDesktop();
    void cleanPath_data();
    void cleanPath();
    void onlyHomeAndAbsolutePaths_data();
    void onlyHomeAndAbsolutePaths();
};

void TestXdgFolders::agreesWithTheDesktop_data()
{
    // %T is the fixture's folder. XDG_CONFIG_HOME "-" leaves it unset.
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QByteArray>("userDirs"); // in the folder the config home names; none when empty

    const QString home = "%T/home";
    QTest::newRow("plain home") << home << "-" << QByteArray();
    QTest::newRow("config home set") << home << "%T/cfg" << QByteArray();
    QTest::newRow("config home empty") << home << "" << QByteArray();
    QTest::newRow("config home relative") << home << "rel/cfg" << QByteArray();
    QTest::newRow("home with a trailing slash") << "%T/home/"
                                                << "-" << QByteArray();
    QTest::newRow("home with doubled slashes") << "%T//home"
                                               << "%T/cfg" << QByteArray();
    QTest::newRow("user dirs: $HOME")
        << home << "%T/cfg" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
    QTest::newRow("user dirs: absolute")
        << home << "%T/cfg" << QByteArray("XDG_DOCUMENTS_DIR=\"%T/elsewhere\"\n");
    QTest::newRow("user dirs: unquoted") << home << "%T/cfg" << QByteArray("XDG_DOCUMENTS_DIR=$HOME/Docs\n");
    QTest::newRow("user dirs: trailing slash")
        << home << "%T/cfg" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"\n");
    QTest::newRow("user dirs: $HOME alone")
        << home << "%T/cfg" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    QTest::newRow("user dirs: the last line counts")
        << home << "%T/cfg"
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/One\"\nXDG_DOCUMENTS_DIR=\"$HOME/Two\"\n");
    QTest::newRow("user dirs: other keys and comments")
        << home << "%T/cfg"
        << QByteArray("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                      "XDG_DOCUMENTS_DIR=\"$HOME/Akten\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    QTest::newRow("user dirs: no documents line")
        << home << "%T/cfg" << QByteArray("XDG_MUSIC_DIR=\"$HOME/M\"\n");
    QTest::newRow("user dirs: in ~/.config")
        << home << "-" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
    QTest::newRow("user dirs: CR LF ends")
        << home << "%T/cfg"
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\r\nXDG_MUSIC_DIR=\"$HOME/M\"\r\n");
    QTest::newRow("user dirs: non-ASCII")
        << home << "%T/cfg" << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/B\xc3\xbcro\"\n");
}

void TestXdgFolders::agreesWithTheDesktop()
{
    QFETCH(QString, home);
    QFETCH(QString, configHome);
    QFETCH(QByteArray, userDirs);

    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path())); // a relative config home is read from here
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    home.replace("%T", dir.path());
    configHome.replace("%T", dir.path());
    userDirs.replace("%T", QFile::encodeName(dir.path()));
    qputenv("HOME", QFile::encodeName(home));
    if (configHome == "-")
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    if (!userDirs.isEmpty()) {
        const QString folder = configHome == "-" ? home + "/.config" : configHome;
        QVERIFY(
            testsupport::writeBytes(QDir(dir.path()).absoluteFilePath(folder) + "/user-dirs.dirs", userDirs));
    }

    const gw::EnvironmentLookup env = gw::processEnvironment();
    const std::string settings = gw::settingsBaseFolder(env);
    const std::string documents = gw::documentsFolder(env);
    const QString qtSettings = gw::settingsBaseFolder();
    const QString qtDocuments = gw::documentsFolder();

    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(settings)), qtSettings);
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(documents)), qtDocuments);
}

void TestXdgFolders::onlyHomeAndAbsolutePaths_data()
{
    // %H is the home folder, %T the fixture's folder.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("$HOME/...") << QByteArray("\"$HOME/Docs\"") << "%H/Docs/";
    QTest::newRow("$HOME") << QByteArray("\"$HOME\"") << "%H/";
    QTest::newRow("absolute") << QByteArray("\"%T/elsewhere\"") << "%T/elsewhere/";
    QTest::newRow("tilde") << QByteArray("\"~/Docs\"") << "%H/";
    QTest::newRow("${HOME}") << QByteArray("\"${HOME}/Docs\"") << "%H/";
    QTest::newRow("relative") << QByteArray("\"Docs\"") << "%H/";
    QTest::newRow("$HOME glued to a name") << QByteArray("\"$HOMEDocs\"") << "%H/";
    QTest::newRow("empty") << QByteArray("\"\"") << "%H/";
}

// A relative value would put the list in a folder named "~" below wherever
// the program runs: the window and the command line both take the home folder.
void TestXdgFolders::onlyHomeAndAbsolutePaths()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QString home = dir.path() + "/home";
    QVERIFY(QDir().mkpath(home));
    value.replace("%T", QFile::encodeName(dir.path()));
    expected.replace("%H", home).replace("%T", dir.path());
    QVERIFY(testsupport::writeBytes(dir.path() + "/cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=" + value + "\n"));
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/cfg"));
    const std::string documents = gw::documentsFolder(gw::processEnvironment());
    const QString qtDocuments = gw::documentsFolder();
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);

    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(documents)), expected);
    QCOMPARE(qtDocuments, expected);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
}

void TestXdgFolders::cleanPath_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path :
         {"/", "/a/b", "/a//b/", "/a/./b", "/a/b/../c", "/../a", "a/../../b", "./a", "a/", "//"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestXdgFolders::cleanPath()
{
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(gw::cleanPath(path.toStdString())), QDir::cleanPath(path));
}

QTEST_GUILESS_MAIN(TestXdgFolders)
#include "test_xdgfolders.moc"
