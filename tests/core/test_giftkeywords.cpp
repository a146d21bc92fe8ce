#include "core/giftkeywords.h"

#include <QTest>

namespace {

gw::BirthdayList listWithIdeas(const QList<QByteArray> &ideas)
{
    gw::BirthdayList list;
    for (const QByteArray &idea : ideas) {
        gw::BirthdayEntry entry;
        entry.name = "N";
        entry.giftIdeas = idea.toStdString();
        list.entries.push_back(entry);
    }
    return list;
}

} // namespace

class TestGiftKeywords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keywords_data();
    void keywords();
    void searchWords_data();
    void searchWords();
};

void TestGiftKeywords::keywords_data()
{
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QList<QByteArray>>("ideas");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("the shown entry's ideas")
        << QByteArray("tea") << QList<QByteArray>{"books", "wine"} << QByteArray("tea");
    QTest::newRow("none shown: the first four with ideas")
        << QByteArray() << QList<QByteArray>{"a", "", "b", "c", "", "d", "e"} << QByteArray("a b c d");
    QTest::newRow("fewer than four") << QByteArray() << QList<QByteArray>{"", "books"} << QByteArray("books");
    QTest::newRow("nobody has ideas") << QByteArray() << QList<QByteArray>{"", ""} << QByteArray();
    QTest::newRow("empty list") << QByteArray() << QList<QByteArray>{} << QByteArray();
    QTest::newRow("blanks inside kept")
        << QByteArray() << QList<QByteArray>{"red wine", " x "} << QByteArray("red wine  x ");
}

void TestGiftKeywords::keywords()
{
    QFETCH(QByteArray, shown);
    QFETCH(QList<QByteArray>, ideas);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(gw::giftKeywords(shown.toStdString(), listWithIdeas(ideas))),
             expected);
}

void TestGiftKeywords::searchWords_data()
{
    QTest::addColumn<QByteArray>("keywords");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray("geschenk");
    QTest::newRow("two letters") << QByteArray("ab") << QByteArray("geschenk");
    QTest::newRow("three letters") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("two umlauts are two characters") << QByteArray("äö") << QByteArray("geschenk");
    QTest::newRow("three umlauts") << QByteArray("äöü") << QByteArray("äöü");
    QTest::newRow("a sign outside the BMP is one character")
        << QByteArray("a\xF0\x9F\x8E\x81") << QByteArray("geschenk");
    QTest::newRow("blanks count") << QByteArray("a b") << QByteArray("a b");
}

void TestGiftKeywords::searchWords()
{
    QFETCH(QByteArray, keywords);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(gw::giftSearchWords(keywords.toStdString())), expected);
}

QTEST_GUILESS_MAIN(TestGiftKeywords)
#include "test_giftkeywords.moc"
