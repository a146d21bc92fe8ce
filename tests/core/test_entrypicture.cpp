#include "core/entrypicture.h"

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using gw::PictureChoice;

Q_DECLARE_METATYPE(gw::PictureChoice)

class TestEntryPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void file_data();
    void file();
    void storedPath();
};

void TestEntryPicture::choice_data()
{
    QTest::addColumn<QByteArray>("picturePath");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<PictureChoice>("expected");

    QTest::newRow("none named") << QByteArray() << false << PictureChoice::Default;
    QTest::newRow("none named, a listing cannot matter") << QByteArray() << true << PictureChoice::Default;
    QTest::newRow("listed as written") << QByteArray("/home/a/me.png") << true << PictureChoice::Own;
    QTest::newRow("not listed") << QByteArray("/home/a/me.png") << false << PictureChoice::NotExisting;
    QTest::newRow("a blank is a name") << QByteArray(" ") << false << PictureChoice::NotExisting;
}

void TestEntryPicture::choice()
{
    QFETCH(QByteArray, picturePath);
    QFETCH(bool, listed);
    QFETCH(PictureChoice, expected);
    QCOMPARE(gw::choosePicture(picturePath.toStdString(), listed), expected);
}

void TestEntryPicture::file_data()
{
    QTest::addColumn<PictureChoice>("choice");
    QTest::addColumn<QByteArray>("dataFolder");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("default") << PictureChoice::Default << QByteArray("/opt/g/data")
                             << QByteArray("/opt/g/data/default.png");
    QTest::newRow("not existing") << PictureChoice::NotExisting << QByteArray("/opt/g/data")
                                  << QByteArray("/opt/g/data/notexisting.png");
    QTest::newRow("own file as stored")
        << PictureChoice::Own << QByteArray("/opt/g/data") << QByteArray("/home/a/Me Ä.PNG");
    QTest::newRow("relative data folder")
        << PictureChoice::Default << QByteArray("data") << QByteArray("data/default.png");
}

void TestEntryPicture::file()
{
    QFETCH(PictureChoice, choice);
    QFETCH(QByteArray, dataFolder);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(
                 gw::pictureFile(choice, "/home/a/Me Ä.PNG", gw::DataLayout{dataFolder.toStdString()})),
             expected);
}

void TestEntryPicture::storedPath()
{
    QTemporaryDir dir;
    const std::string root = QFile::encodeName(dir.path()).toStdString();
    QVERIFY(testsupport::writeBytes(dir.path() + "/Me.png", "x"));

    QCOMPARE(gw::entryPictureFile(root + "/Me.png", gw::DataLayout{"/d"}), root + "/Me.png");
    // The listing decides, byte for byte: another letter case is not the file.
    QCOMPARE(gw::entryPictureFile(root + "/me.png", gw::DataLayout{"/d"}), std::string("/d/notexisting.png"));
    QCOMPARE(gw::entryPictureFile(root + "/gone.png", gw::DataLayout{"/d"}),
             std::string("/d/notexisting.png"));
    QCOMPARE(gw::entryPictureFile("", gw::DataLayout{"/d"}), std::string("/d/default.png"));
}

QTEST_GUILESS_MAIN(TestEntryPicture)
#include "test_entrypicture.moc"
