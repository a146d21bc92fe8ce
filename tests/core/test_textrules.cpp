#include "core/textrules.h"

#include <QTest>

#include <vector>

class TestTextRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
    void numbers_data();
    void numbers();
};

void TestTextRules::lines_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("expected"); // the first lines read, then one past the end

    QTest::newRow("crlf") << QByteArray("a\r\nb\r\nc") << QStringList{"a", "b", "c", ""};
    QTest::newRow("bare lf") << QByteArray("a\nb\nc") << QStringList{"a", "b", "c", ""};
    QTest::newRow("bare cr") << QByteArray("a\rb\rc") << QStringList{"a", "b", "c", ""};
    QTest::newRow("nul ends a line") << QByteArray("a\0b", 3) << QStringList{"a", "b", ""};
    QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx") << QStringList{"", "", "x"};
    QTest::newRow("final line end") << QByteArray("a\r\n") << QStringList{"a", "", ""};
    QTest::newRow("empty file") << QByteArray() << QStringList{"", ""};
}

void TestTextRules::lines()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, expected);
    gw::LineReader reader(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    for (const QString &line : expected)
        QCOMPARE(QString::fromStdString(reader.next()), line);
    QVERIFY(reader.atEnd());
}

void TestTextRules::numbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");

    QTest::newRow("plain") << QByteArray("42") << qint64(42);
    QTest::newRow("leading zero") << QByteArray("05") << qint64(5);
    QTest::newRow("blanks and tabs") << QByteArray(" \t 7") << qint64(7);
    QTest::newRow("plus") << QByteArray("+8") << qint64(8);
    QTest::newRow("minus") << QByteArray("-32000") << qint64(-32000);
    QTest::newRow("hex either case") << QByteArray("$fF") << qint64(255);
    QTest::newRow("negative hex") << QByteArray("-$10") << qint64(-16);
    QTest::newRow("binary") << QByteArray("%1011") << qint64(11);
    QTest::newRow("binary stops at 2") << QByteArray("%1021") << qint64(2);
    QTest::newRow("trailing garbage") << QByteArray("12 entries") << qint64(12);
    QTest::newRow("garbage") << QByteArray("abc") << qint64(0);
    QTest::newRow("empty") << QByteArray("") << qint64(0);
    QTest::newRow("sign only") << QByteArray("-") << qint64(0);
    QTest::newRow("blank after sign") << QByteArray("- 5") << qint64(0);
    QTest::newRow("hex without digits") << QByteArray("$g") << qint64(0);
    QTest::newRow("decimal stops at hex digit") << QByteArray("12a") << qint64(12);
    QTest::newRow("wraps at 64 bits") << QByteArray("18446744073709551617") << qint64(1);
}

void TestTextRules::numbers()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    QCOMPARE(gw::readNumber(text.toStdString()), value);
}

QTEST_APPLESS_MAIN(TestTextRules)
#include "test_textrules.moc"
