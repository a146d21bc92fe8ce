// The list as a CSV table: quoted where RFC 4180 needs it, UTF-8 throughout,
// and read back by Python's csv module to exactly the fields.
#include "formats/csvtable.h"

#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace gw;

class TestCsvTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void records_data();
    void records();
    void pythonReadsEveryField();
};

void TestCsvTable::records_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QStringList{"Anna", "10", ""} << QByteArray("Anna,10,\r\n");
    QTest::newRow("comma") << QStringList{"Schmidt, Anna"} << QByteArray("\"Schmidt, Anna\"\r\n");
    QTest::newRow("quotes doubled") << QStringList{"Anna \"Ann\" S"}
                                    << QByteArray("\"Anna \"\"Ann\"\" S\"\r\n");
    QTest::newRow("line breaks") << QStringList{"a\nb", "c\rd"} << QByteArray("\"a\nb\",\"c\rd\"\r\n");
    QTest::newRow("blank at either end") << QStringList{" x", "y "} << QByteArray("\" x\",\"y \"\r\n");
    QTest::newRow("semicolon and UTF-8 as they are")
        << QStringList{"Jörg; Łukasz"} << QByteArray("J\xc3\xb6rg; \xc5\x81ukasz\r\n");
    QTest::newRow("one empty field") << QStringList{""} << QByteArray("\r\n");
}

void TestCsvTable::records()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, line);
    std::vector<std::string> texts;
    for (const QString &f : fields)
        texts.push_back(f.toStdString());
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    QCOMPARE(QByteArray::fromStdString(csv::record(views)), line);
}

void TestCsvTable::pythonReadsEveryField()
{
    csv::FieldTitles titles;
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
        titles[static_cast<std::size_t>(f)] = "Spalte " + std::to_string(f + 1) + (f == 9 ? ", Straße" : "");
    BirthdayList list;
    BirthdayEntry a;
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
        a.field(f) = "a" + std::to_string(f);
    a.name = "Zoë \"Zo\" O'Brien, Jr.";
    a.giftIdeas = "Tee; Bücher, \"gute\"";
    BirthdayEntry b; // every field empty but the name
    b.name = "Łukasz";
    BirthdayEntry c;
    c.name = "M\xfcller"; // Windows-1252, as an old list may hold it
    c.contactLine1 = " blanks ";
    list.entries = {a, b, c};

    QTemporaryDir dir;
    const QString path = dir.filePath("Birthdays.csv");
    QVERIFY(testsupport::writeBytes(path, QByteArray::fromStdString(csv::listTable(list, titles))));
    const QByteArray json = testsupport::runTool(
        "/usr/bin/python3", {testsupport::sourceDir() + "/tests/formats/read_exports.py", "csv", path});
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    QCOMPARE(rows.size(), 4);
    const auto row = [&](int r) {
        QStringList out;
        for (const QJsonValue &v : rows[r].toArray())
            out << v.toString();
        return out;
    };
    QStringList header;
    for (const std::string &t : titles)
        header << QString::fromStdString(t);
    QCOMPARE(row(0), header);
    for (int r = 0; r < 2; ++r) {
        QStringList expected;
        for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
            expected << QString::fromStdString(list.entries[std::size_t(r)].field(f));
        QCOMPARE(row(r + 1), expected);
    }
    QCOMPARE(row(3).at(0), QStringLiteral("Müller"));
    QCOMPARE(row(3).at(9), QStringLiteral(" blanks "));
}

QTEST_APPLESS_MAIN(TestCsvTable)
#include "test_csvtable.moc"
