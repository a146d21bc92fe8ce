// The profile layout: the folder names of the data-layout version, the files
// in them, and the shipped data folder's files.

#include "core/profile.h"

#include <QTest>

class TestProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void profileFiles();
    void dataFiles();
};

void TestProfile::profileFiles()
{
    QCOMPARE(gw::dataLayoutVersion, std::string_view("1.3"));
    QCOMPARE(gw::profileFolderNames(), (std::array<std::string, 3>{"Corvane", "Gladwick", "v.1.3"}));

    const gw::ProfileLayout home{"/home/a/.config", "/home/a/Dokumente/", "/home/a/Dokumente/"};
    QCOMPARE(home.settingsFolder(), std::string("/home/a/.config/Corvane/Gladwick/v.1.3"));
    QCOMPARE(home.settingsFile(), std::string("/home/a/.config/Corvane/Gladwick/v.1.3/config.txt"));
    QCOMPARE(home.appConfigFile(), std::string("/home/a/.config/Corvane/Gladwick/v.1.3/gladwick.conf"));
    QCOMPARE(home.listFileFolder(), std::string("/home/a/Dokumente/Corvane/Gladwick/v.1.3"));
    QCOMPARE(home.listFile(), std::string("/home/a/Dokumente/Corvane/Gladwick/v.1.3/list.txt"));

    // Without a documents folder the list is relative to the current folder.
    const gw::ProfileLayout relative{"/c", "", ""};
    QCOMPARE(relative.listFile(), std::string("Corvane/Gladwick/v.1.3/list.txt"));
}

void TestProfile::dataFiles()
{
    const gw::DataLayout data = gw::DataLayout::ofProgramFolder("/opt/Gladwick/");
    QCOMPARE(data.folder, std::string("/opt/Gladwick/data"));
    QCOMPARE(data.defaultSettings(), std::string("/opt/Gladwick/data/config.txt"));
    QCOMPARE(data.defaultList(), std::string("/opt/Gladwick/data/list.txt"));
    QCOMPARE(data.defaultPicture(), std::string("/opt/Gladwick/data/default.png"));
    QCOMPARE(data.missingPicture(), std::string("/opt/Gladwick/data/notexisting.png"));
    QCOMPARE(data.languageFile("Deutsch"), std::string("/opt/Gladwick/data/language/Deutsch.txt"));
    QCOMPARE(data.reminderProgram(), std::string("/opt/Gladwick/data/Reminder"));
    QCOMPARE(data.checkerFolder(), std::string("/opt/Gladwick/data/revscout/"));
    // Reminder's data folder comes from the settings, as stored.
    QCOMPARE(gw::DataLayout{"/x y/data"}.languageFile("English"),
             std::string("/x y/data/language/English.txt"));
}

QTEST_APPLESS_MAIN(TestProfile)
#include "test_profile.moc"
