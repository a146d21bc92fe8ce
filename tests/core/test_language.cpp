// The language table past its 107 original slots: texts added since come
// from lines 108 onwards, and fall back to the English compiled in.

#include "core/language.h"

#include <QTest>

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

QTEST_APPLESS_MAIN(TestLanguage)
#include "test_language.moc"
