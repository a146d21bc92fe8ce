// The language table past its 107 original slots: texts added since come
// from lines 108 onwards, and fall back to the English compiled in; texts
// that count take the language's form for the number, dates its form.

#include "core/language.h"

#include <QFile>
#include <QTest>

#include "testsupport.h"

#include <string>

namespace {

// A file of the given lines, CR LF after each.
std::string fileOf(const std::vector<std::string> &lines)
{
    std::string bytes;
    for (const std::string &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::vector<std::string> originalLines()
{
    std::vector<std::string> lines;
    for (int k = 0; k < gw::LanguageTable::originalLineCount; ++k)
        lines.push_back("slot " + std::to_string(k));
    return lines;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newTexts_data();
    void newTexts();
    void compiledTable();
    void lineCapacity();
    void pluralForms_data();
    void pluralForms();
    void countedTexts_data();
    void countedTexts();
    void dates_data();
    void dates();
};

void TestLanguage::newTexts_data()
{
    QTest::addColumn<int>("lines");    // lines from 108 on in the file
    QTest::addColumn<QString>("undo"); // line 221, when the file reaches it
    QTest::addColumn<bool>("ownText"); // the file's line is shown, not the English

    QTest::newRow("an older file of 107 lines") << 0 << "" << false;
    QTest::newRow("a file that stops before the line") << 100 << "" << false;
    QTest::newRow("the line left empty") << 152 << "" << false;
    QTest::newRow("the line filled") << 152 << "Rückgängig" << true;
    QTest::newRow("the line is the last, without a line end") << 114 << "Rückgängig" << true;
}

void TestLanguage::newTexts()
{
    QFETCH(int, lines);
    QFETCH(QString, undo);
    QFETCH(bool, ownText);

    std::vector<std::string> file = originalLines();
    for (int line = 108; line < 108 + lines; ++line)
        file.push_back(line == 221 ? undo.toStdString() : std::string());
    std::string bytes = fileOf(file);
    if (lines == 114) // the undo line is the file's last: drop its line end
        bytes.resize(bytes.size() - 2);

    const std::optional<gw::LanguageTable> table = gw::parseLanguage(bytes);
    QVERIFY(table);
    QCOMPARE(table->text(gw::Text::ErrorTitle), std::string("slot 0"));
    QCOMPARE(table->text(gw::Text::Unused106), std::string("slot 106"));
    QCOMPARE(QString::fromStdString(table->text(gw::Text::UndoAction)), ownText ? undo : QString("Undo"));
    // Other new texts of the same file still fall back one by one.
    QCOMPARE(table->text(gw::Text::RestoreBackupAction), std::string("Restore a backup…"));
    // A reserved line without a text of its own is empty.
    QCOMPARE(table->text(static_cast<gw::Text>(250)), std::string());
}

void TestLanguage::compiledTable()
{
    const std::vector<gw::Text> &slots = gw::newTexts();
    QVERIFY(!slots.empty());
    int previous = gw::LanguageTable::originalLineCount - 1;
    for (gw::Text t : slots) {
        QVERIFY2(gw::lineIndexOf(t) > previous, "one text a slot, in order, after the original table");
        previous = gw::lineIndexOf(t);
        QVERIFY(!gw::englishText(t).empty());
    }
    QCOMPARE(gw::englishText(gw::Text::ErrorTitle), std::string()); // the original table has no fallback
}

void TestLanguage::lineCapacity()
{
    std::string bytes = fileOf(originalLines());
    for (int line = 108; line <= 5000; ++line)
        bytes += "x\r\n";
    const std::optional<gw::LanguageTable> table = gw::parseLanguage(bytes);
    QVERIFY(table);
    QCOMPARE(int(table->laterLines.size()),
             gw::LanguageTable::lineCapacity - gw::LanguageTable::originalLineCount);
    QCOMPARE(table->text(static_cast<gw::Text>(999)), std::string("x"));
    QCOMPARE(table->text(static_cast<gw::Text>(1000)), std::string());
}

void TestLanguage::pluralForms_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("form");
    const int one = int(gw::PluralForm::One), few = int(gw::PluralForm::Few),
              many = int(gw::PluralForm::Many);
    QTest::newRow("en 1") << QByteArray("en") << 1 << one;
    QTest::newRow("en 0") << QByteArray("en") << 0 << many;
    QTest::newRow("en 2") << QByteArray("en") << 2 << many;
    QTest::newRow("de 21") << QByteArray("de") << 21 << many;
    QTest::newRow("fr 0") << QByteArray("fr") << 0 << one;
    QTest::newRow("fr 1") << QByteArray("fr") << 1 << one;
    QTest::newRow("fr 2") << QByteArray("fr") << 2 << many;
    QTest::newRow("pt_BR 0") << QByteArray("pt_BR") << 0 << one;
    QTest::newRow("pt_PT 0") << QByteArray("pt_PT") << 0 << many;
    QTest::newRow("pl 1") << QByteArray("pl") << 1 << one;
    QTest::newRow("pl 2") << QByteArray("pl") << 2 << few;
    QTest::newRow("pl 4") << QByteArray("pl") << 4 << few;
    QTest::newRow("pl 5") << QByteArray("pl") << 5 << many;
    QTest::newRow("pl 12") << QByteArray("pl") << 12 << many;
    QTest::newRow("pl 14") << QByteArray("pl") << 14 << many;
    QTest::newRow("pl 21") << QByteArray("pl") << 21 << many;
    QTest::newRow("pl 22") << QByteArray("pl") << 22 << few;
    QTest::newRow("pl 112") << QByteArray("pl") << 112 << many;
    QTest::newRow("pl 0") << QByteArray("pl") << 0 << many;
    QTest::newRow("no locale 1") << QByteArray() << 1 << one;
}

void TestLanguage::pluralForms()
{
    QFETCH(QByteArray, locale);
    QFETCH(int, n);
    QFETCH(int, form);
    QCOMPARE(int(gw::pluralForm(locale.toStdString(), n)), form);
}

void TestLanguage::countedTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("English one") << "English" << 1 << "%1 birthday imported, %2 left out.";
    QTest::newRow("English many") << "English" << 2 << "%1 birthdays imported, %2 left out.";
    QTest::newRow("French none is one") << "Français" << 0 << "%1 anniversaire importé ; ignorés : %2.";
    QTest::newRow("Polish few") << "Polski" << 3 << "Zaimportowano %1 urodziny, pominięto %2.";
    QTest::newRow("Polish many") << "Polski" << 5 << "Zaimportowano %1 urodzin, pominięto %2.";
    QTest::newRow("Polish 13") << "Polski" << 13 << "Zaimportowano %1 urodzin, pominięto %2.";
}

void TestLanguage::countedTexts()
{
    QFETCH(QString, language);
    QFETCH(int, n);
    QFETCH(QString, text);
    const auto table = gw::loadLanguage(
        QFile::encodeName(testsupport::sourceDir() + "/data/language/" + language + ".txt").toStdString());
    QVERIFY(table);
    QCOMPARE(QString::fromStdString(table->counted(gw::Text::ImportDone, n)), text);

    // A file without the forms keeps its own text for every number, never the English form.
    std::vector<std::string> lines = originalLines();
    lines.resize(gw::lineIndexOf(gw::Text::ImportDone) + 1);
    lines.back() = "%1 Geburtstage importiert, %2 ausgelassen.";
    const auto older = gw::parseLanguage(fileOf(lines));
    QCOMPARE(older->counted(gw::Text::ImportDone, 1), lines.back());
}

void TestLanguage::dates_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("year"); // 0: none
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << "English" << 2027 << "4 Jan 2027";
    QTest::newRow("English without a year") << "English" << 0 << "4 Jan";
    QTest::newRow("German") << "Deutsch" << 2027 << "4. Jan 2027";
    QTest::newRow("German without a year") << "Deutsch" << 0 << "4. Jan";
    QTest::newRow("French") << "Français" << 1991 << "4 janv. 1991";
    QTest::newRow("Portuguese") << "Português" << 1991 << "4 de jan de 1991";
    QTest::newRow("Polish without a year") << "Polski" << 0 << "4 sty";
}

void TestLanguage::dates()
{
    QFETCH(QString, language);
    QFETCH(int, year);
    QFETCH(QString, text);
    const auto table = gw::loadLanguage(
        QFile::encodeName(testsupport::sourceDir() + "/data/language/" + language + ".txt").toStdString());
    QVERIFY(table);
    QCOMPARE(QString::fromStdString(table->date(4, 1, year ? std::optional(year) : std::nullopt)), text);
    QCOMPARE(gw::fillDateForm("%2 %1, %3", 29, "Feb", 2024), std::string("Feb 29, 2024"));
}

QTEST_APPLESS_MAIN(TestLanguage)
#include "test_language.moc"
