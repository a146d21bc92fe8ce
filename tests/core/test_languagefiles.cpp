#include "core/languagecodes.h"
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
    void languageOfLocale_data();
    void languageOfLocale();
    void messagesLocaleOrder_data();
    void messagesLocaleOrder();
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

void TestLanguageFiles::languageOfLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("language"); // empty: none of the offered

    QTest::newRow("German with codeset") << QByteArray("de_DE.UTF-8") << QByteArray("Deutsch");
    QTest::newRow("Austrian") << QByteArray("de_AT") << QByteArray("Deutsch");
    QTest::newRow("Canadian French") << QByteArray("fr_CA") << QByteArray("Français");
    QTest::newRow("with a modifier") << QByteArray("fr_FR@euro") << QByteArray("Français");
    QTest::newRow("language alone") << QByteArray("nl") << QByteArray("Nederlands");
    QTest::newRow("Portugal takes the Brazilian texts")
        << QByteArray("pt_PT.UTF-8") << QByteArray("Português");
    QTest::newRow("Brazil") << QByteArray("pt_BR.UTF-8") << QByteArray("Português");
    QTest::newRow("British English") << QByteArray("en_GB.UTF-8") << QByteArray("English");
    QTest::newRow("C") << QByteArray("C.UTF-8") << QByteArray();
    QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray();
    QTest::newRow("unset") << QByteArray() << QByteArray();
    QTest::newRow("no file for it") << QByteArray("sv_SE.UTF-8") << QByteArray();
    QTest::newRow("Polish, not offered") << QByteArray("pl_PL.UTF-8") << QByteArray();
}

void TestLanguageFiles::languageOfLocale()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, language);
    // Polski missing: a language is taken only when its file is there.
    const std::vector<std::string> offered{"Deutsch",  "English",    "Español",   "Français",
                                           "Italiano", "Nederlands", "Português", "Klingon"};
    const std::optional<std::string> chosen = gw::languageForLocale(locale.toStdString(), offered);
    QCOMPARE(QByteArray::fromStdString(chosen.value_or("")), language);
}

void TestLanguageFiles::messagesLocaleOrder_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("locale");

    QTest::newRow("LC_ALL first") << QByteArray("fr_FR") << QByteArray("de_DE") << QByteArray("it_IT")
                                  << QByteArray("fr_FR");
    QTest::newRow("then LC_MESSAGES")
        << QByteArray() << QByteArray("de_DE") << QByteArray("it_IT") << QByteArray("de_DE");
    QTest::newRow("then LANG") << QByteArray() << QByteArray() << QByteArray("it_IT") << QByteArray("it_IT");
    QTest::newRow("an empty one is not set")
        << QByteArray("") << QByteArray("") << QByteArray("es_ES") << QByteArray("es_ES");
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
}

void TestLanguageFiles::messagesLocaleOrder()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, locale);
    const auto variable = [&](const char *name) -> const char * {
        const QByteArray &value = QByteArray(name) == "LC_ALL"        ? lcAll
                                  : QByteArray(name) == "LC_MESSAGES" ? lcMessages
                                                                      : lang;
        return value.isNull() ? nullptr : value.constData();
    };
    QCOMPARE(QByteArray::fromStdString(gw::messagesLocale(variable)), locale);
}

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "test_languagefiles.moc"
