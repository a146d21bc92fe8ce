#include "core/languagefiles.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestLanguageFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameOf_data();
    void nameOf();
    void folder();
};

void TestLanguageFiles::nameOf_data()
{
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QByteArray>("language");

    QTest::newRow("plain") << QByteArray("Deutsch.txt") << true << QByteArray("Deutsch");
    QTest::newRow("up to the first dot") << QByteArray("Deutsch.old.txt") << true << QByteArray("Deutsch");
    QTest::newRow("only the suffix") << QByteArray(".txt") << true << QByteArray();
    QTest::newRow("suffix in capitals") << QByteArray("English.TXT") << false << QByteArray();
    QTest::newRow("another suffix") << QByteArray("English.txt~") << false << QByteArray();
    QTest::newRow("too short") << QByteArray("txt") << false << QByteArray();
    QTest::newRow("an ampersand is a letter") << QByteArray("R&B.txt") << true << QByteArray("R&B");
    QTest::newRow("UTF-8 name") << QByteArray("Français.txt") << true << QByteArray("Français");
}

void TestLanguageFiles::nameOf()
{
    QFETCH(QByteArray, fileName);
    QFETCH(bool, offered);
    QFETCH(QByteArray, language);
    const auto name = gw::languageNameOf(fileName.toStdString());
    QCOMPARE(name.has_value(), offered);
    if (offered)
        QCOMPARE(QByteArray::fromStdString(*name), language);
}

void TestLanguageFiles::folder()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *name : {"English.txt", "Deutsch.txt", "notes.md", "Zulu.TXT"})
        QVERIFY(testsupport::writeBytes(root + "/" + name, "x"));
    QVERIFY(QDir(root).mkdir("Folder.txt"));
    QVERIFY(QFile::link(root + "/English.txt", root + "/Link.txt"));
    QVERIFY(QFile::link(root + "/missing", root + "/Broken.txt"));

    const std::vector<std::string> languages = gw::listLanguages(QFile::encodeName(root).toStdString());
    QCOMPARE(languages, (std::vector<std::string>{"Deutsch", "English", "Link"}));
    QVERIFY(gw::listLanguages(QFile::encodeName(root + "/missing").toStdString()).empty());
}

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "test_languagefiles.moc"
