#include "core/birthdaylist.h"

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using gw::BirthdayEntry;
using gw::BirthdayList;

Q_DECLARE_METATYPE(gw::BirthdayList)

namespace {

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Every field different, with bytes a text codec would mangle.
BirthdayEntry sampleEntry(int i)
{
    BirthdayEntry e;
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
        e.field(f) = "e" + std::to_string(i) + "f" + std::to_string(f) + " \t\xe9\xff";
    return e;
}

BirthdayList sampleList(int count, bool emptyFields = false)
{
    BirthdayList list;
    for (int i = 0; i < count; ++i) {
        BirthdayEntry e = sampleEntry(i);
        if (emptyFields) {
            for (int f = 1; f < BirthdayEntry::fieldCount; f += 2)
                e.field(f).clear();
        }
        list.entries.push_back(e);
    }
    return list;
}

BirthdayList namesOnly(const std::vector<std::string> &names)
{
    BirthdayList list;
    for (const std::string &n : names) {
        BirthdayEntry e;
        e.name = n;
        list.entries.push_back(e);
    }
    return list;
}

QByteArray withLineEnd(QByteArray bytes, const char *end)
{
    return bytes.replace("\r\n", end);
}

} // namespace

class TestBirthdayList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exactBytes_data();
    void exactBytes();
    void roundTrip_data();
    void roundTrip();
    void parse_data();
    void parse();
    void refusedCounts_data();
    void refusedCounts();
    void fieldLimits_data();
    void fieldLimits();
    void saveRefusedPastTheReadLimit();
    void linesNotFittingTheCount_data();
    void linesNotFittingTheCount();
    void loadFailures();
    void saveReplacesWholeFile();
    void deleteEntry_data();
    void deleteEntry();
    void findEntryByName_data();
    void findEntryByName();
    void appendStopsAtCapacity();
};

void TestBirthdayList::exactBytes_data()
{
    QTest::addColumn<BirthdayList>("list");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty list") << BirthdayList{} << QByteArray("0\r\n");

    BirthdayList one;
    BirthdayEntry e;
    e.name = "Ann";
    e.birthDay = "05";
    e.birthMonth = "3";
    e.birthYear = "1990";
    e.remindOn = "1";
    e.remindArmed = "0";
    e.giftIdeas = "books";
    one.entries.push_back(e);
    QTest::newRow("one entry, 17 lines") << one
                                         << QByteArray("1\r\nAnn\r\n05\r\n3\r\n1990\r\n1\r\n0\r\n"
                                                       "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nbooks");

    // Sixteen different texts: a swap of any two fields shows.
    BirthdayList distinct;
    BirthdayEntry d;
    const char *const texts[] = {"Bo",        "7",       "11",     "1985",   "1",    "0",
                                 "/p/bo.png", "office",  "mobile", "street", "town", "land",
                                 "fb.com/bo", "plus/bo", "tw/bo",  "a kite"};
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
        d.field(f) = texts[f];
    distinct.entries.push_back(d);
    QTest::newRow("one entry, every field its own")
        << distinct
        << QByteArray("1\r\nBo\r\n7\r\n11\r\n1985\r\n1\r\n0\r\n/p/bo.png\r\noffice\r\nmobile\r\n"
                      "street\r\ntown\r\nland\r\nfb.com/bo\r\nplus/bo\r\ntw/bo\r\na kite");

    QTest::newRow("two entries, blocks by field")
        << namesOnly({"A", "B"}) << QByteArray("2\r\nA\r\nB\r\n") + QByteArray("\r\n").repeated(29);
}

void TestBirthdayList::exactBytes()
{
    QFETCH(BirthdayList, list);
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytesOf(gw::formatList(list)), bytes);
    const gw::Loaded<BirthdayList> parsed =
        gw::parseList(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QVERIFY(parsed);
    QCOMPARE(*parsed, list);
}

void TestBirthdayList::roundTrip_data()
{
    QTest::addColumn<BirthdayList>("list");

    QTest::newRow("0 entries") << sampleList(0);
    QTest::newRow("1 entry") << sampleList(1);
    QTest::newRow("500 entries") << sampleList(500);
    QTest::newRow("empty fields") << sampleList(3, true);
    QTest::newRow("all fields empty") << namesOnly({"", "", ""});
}

void TestBirthdayList::roundTrip()
{
    QFETCH(BirthdayList, list);
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("list.txt").toStdString();

    QVERIFY(gw::saveList(path, list));
    const QByteArray written = testsupport::readBytes(QString::fromStdString(path));
    const int count = list.entryCount();
    QCOMPARE(written.count("\r\n"), count == 0 ? 1 : 16 * count);
    QCOMPARE(written.count('\n'), written.count("\r\n"));
    QCOMPARE(written.count('\r'), written.count("\r\n"));

    const gw::Loaded<BirthdayList> loaded = gw::loadList(path);
    QVERIFY(loaded);
    QVERIFY(*loaded == list);
}

void TestBirthdayList::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BirthdayList>("expected");

    const BirthdayList three = sampleList(3, true);
    const QByteArray canonical = bytesOf(gw::formatList(three));
    QTest::newRow("bare lf") << withLineEnd(canonical, "\n") << three;
    QTest::newRow("bare cr") << withLineEnd(canonical, "\r") << three;
    QTest::newRow("final line end") << canonical + "\r\n" << three;
    QTest::newRow("count with trailing text")
        << QByteArray("2 entries\r\n") + QByteArray("x\r\ny\r\n") + QByteArray(29, '\n')
        << namesOnly({"x", "y"});
    QTest::newRow("no digits, nothing after: empty") << QByteArray("none") << BirthdayList{};
    QTest::newRow("0 and the empty line editors add") << QByteArray("0\r\n") << BirthdayList{};
    QTest::newRow("byte-order mark before the count") << QByteArray("\xEF\xBB\xBF"
                                                                    "2\r\nx\r\ny") +
                                                             QByteArray(30, '\n')
                                                      << namesOnly({"x", "y"});
    QTest::newRow("empty file") << QByteArray() << BirthdayList{};
    QTest::newRow("500 is the most") << QByteArray("500") + QByteArray(16 * 500, '\n')
                                     << namesOnly(std::vector<std::string>(500));
}

void TestBirthdayList::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(BirthdayList, expected);
    const gw::Loaded<BirthdayList> result = gw::parseList(view(bytes));
    QVERIFY(result);
    QCOMPARE(bytesOf(gw::formatList(*result)), bytesOf(gw::formatList(expected)));
}

void TestBirthdayList::refusedCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("501") << QByteArray("501\r\na");
    QTest::newRow("-1") << QByteArray("-1\r\na");
    QTest::newRow("hex 501") << QByteArray("$1F5");
    QTest::newRow("wraps to negative") << QByteArray("18446744073709551615");
    QTest::newRow("low 32 bits are 501") << QByteArray("4294967797");
    // Their low 32 bits would read as 0 and 1: an empty list written over the
    // file, or one garbled entry.
    QTest::newRow("2^32") << QByteArray("4294967296\r\nx\r\ny");
    QTest::newRow("2^32 + 1") << QByteArray("4294967297\r\nx");
    QTest::newRow("2^64 + 2") << QByteArray("18446744073709551618\r\nx\r\ny");
    QTest::newRow("no digits, entries after") << QByteArray("none\r\nx");
    QTest::newRow("0, entries after") << QByteArray("0\r\nx\r\ny");
    QTest::newRow("0, a blank line after") << QByteArray("0\r\n \r\n");
    QTest::newRow("0, two empty lines after") << QByteArray("0\r\n\r\n");
}

void TestBirthdayList::fieldLimits_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray euro("\xe2\x82\xac");
    QTest::newRow("name at its limit")
        << int(BirthdayEntry::Name) << QByteArray(1024, 'a') << QByteArray(1024, 'a');
    QTest::newRow("name past it") << int(BirthdayEntry::Name) << QByteArray(1025, 'a')
                                  << QByteArray(1024, 'a');
    // Read as Windows-1252 and stored as UTF-8, 0x80 bytes are three bytes each.
    QTest::newRow("name of euro signs: whole characters")
        << int(BirthdayEntry::Name) << euro.repeated(400) << euro.repeated(341);
    QTest::newRow("single-byte code page: cut at the byte")
        << int(BirthdayEntry::Name) << QByteArray(2000, '\xfc') << QByteArray(1024, '\xfc');
    QTest::newRow("gift ideas") << int(BirthdayEntry::GiftIdeas) << QByteArray(70000, 'g')
                                << QByteArray(65536, 'g');
    QTest::newRow("contact line") << int(BirthdayEntry::ContactLine2) << QByteArray(65537, 'c')
                                  << QByteArray(65536, 'c');
    QTest::newRow("phone") << int(BirthdayEntry::ContactField1) << QByteArray(5000, '1')
                           << QByteArray(1024, '1');
    QTest::newRow("year") << int(BirthdayEntry::BirthYear) << QByteArray(100, '9') << QByteArray(16, '9');
}

void TestBirthdayList::fieldLimits()
{
    QFETCH(int, field);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, kept);
    BirthdayEntry e = sampleEntry(1);
    const BirthdayEntry before = e;
    e.field(field) = text.toStdString();
    QCOMPARE(gw::cutToFieldLimits(e), text != kept);
    QCOMPARE(bytesOf(e.field(field)), kept);
    for (int f = 0; f < BirthdayEntry::fieldCount; ++f) {
        if (f != field)
            QCOMPARE(e.field(f), before.field(f));
    }
}

// Every program refuses a list past the read limit: a save that would make
// one is refused and the old file stays.
void TestBirthdayList::saveRefusedPastTheReadLimit()
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("list.txt").toStdString();
    QVERIFY(gw::saveList(path, sampleList(2)));
    const QByteArray before = testsupport::readBytes(QString::fromStdString(path));
    BirthdayList big;
    BirthdayEntry e = sampleEntry(0);
    for (int f : {int(BirthdayEntry::GiftIdeas), int(BirthdayEntry::ContactLine1),
                  int(BirthdayEntry::ContactLine2), int(BirthdayEntry::ContactLine3)})
        e.field(f) = std::string(gw::fieldLimit(f), 'x');
    big.entries.assign(260, e); // every field within its limit, 65 MiB together
    QVERIFY(gw::formatList(big).size() > gw::textFileLimit);
    QVERIFY(!gw::saveList(path, big));
    QCOMPARE(testsupport::readBytes(QString::fromStdString(path)), before);
    big.entries.resize(250);
    QVERIFY(gw::saveList(path, big));
    QVERIFY(gw::loadList(path));
}

void TestBirthdayList::linesNotFittingTheCount_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray three = bytesOf(gw::formatList(sampleList(3, true)));
    QTest::newRow("short file: names only") << QByteArray("3\r\na\r\nb\r\nc");
    QTest::newRow("one line short") << three.left(three.lastIndexOf("\r\n"));
    QTest::newRow("count one more than the lines") << "4" + three.mid(1);
    QTest::newRow("count one less than the lines") << "2" + three.mid(1);
    QTest::newRow("lines past the last block") << three + "\r\nstray\r\nlines";
    QTest::newRow("two empty lines at the end") << three + "\r\n\r\n";
    QTest::newRow("zero byte inside a field") << QByteArray(three).replace("e1f0", QByteArray("e1\0f0", 5));
    QTest::newRow("zero byte as a line end")
        << QByteArray(three).replace(three.indexOf("\r\n"), 2, QByteArray(1, '\0'));
    QTest::newRow("zero byte after the last line") << three + QByteArray(1, '\0');
}

// Read shifted, such a file would be written back scrambled: it is refused
// like any damaged list, and saving what is read never changes the lines' fit.
void TestBirthdayList::linesNotFittingTheCount()
{
    QFETCH(QByteArray, bytes);
    const gw::Loaded<BirthdayList> result = gw::parseList(view(bytes));
    QVERIFY(!result);
    QCOMPARE(result.status.code, gw::StatusCode::CannotHold);
    QVERIFY(!gw::ListFieldReader::open(view(bytes)));
}

void TestBirthdayList::refusedCounts()
{
    QFETCH(QByteArray, bytes);
    const gw::Loaded<BirthdayList> result = gw::parseList(view(bytes));
    QVERIFY(!result);
    QCOMPARE(result.status.code, gw::StatusCode::CannotHold);
}

void TestBirthdayList::loadFailures()
{
    QTemporaryDir dir;
    const gw::Loaded<BirthdayList> missing =
        gw::loadList(QDir(dir.path()).filePath("list.txt").toStdString());
    QVERIFY(!missing);
    QCOMPARE(missing.status.code, gw::StatusCode::CannotOpen);

    const gw::Loaded<BirthdayList> folder = gw::loadList(dir.path().toStdString());
    QVERIFY(!folder);
    QCOMPARE(folder.status.code, gw::StatusCode::CannotOpen);
}

void TestBirthdayList::saveReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("list.txt");
    QVERIFY(gw::saveList(path.toStdString(), sampleList(500)));
    QVERIFY(gw::saveList(path.toStdString(), sampleList(1)));
    QCOMPARE(testsupport::readBytes(path), bytesOf(gw::formatList(sampleList(1))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"list.txt"});
}

void TestBirthdayList::deleteEntry_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");

    QTest::newRow("first of three") << 3 << 0;
    QTest::newRow("middle of three") << 3 << 1;
    QTest::newRow("last of 500") << 500 << 499;
    QTest::newRow("only entry") << 1 << 0;
}

void TestBirthdayList::deleteEntry()
{
    QFETCH(int, count);
    QFETCH(int, index);
    BirthdayList list = sampleList(count);
    gw::deleteEntry(list, index);
    QCOMPARE(list.entryCount(), count - 1);
    for (int i = 0; i < list.entryCount(); ++i) {
        const int former = i < index ? i : i + 1;
        QVERIFY2(list.entries[static_cast<std::size_t>(i)] == sampleEntry(former),
                 qPrintable(QString::number(i)));
    }
}

void TestBirthdayList::findEntryByName_data()
{
    QTest::addColumn<BirthdayList>("list");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("index"); // -1: none

    const BirthdayList dup = namesOnly({"Ann", "Bob", "Ann", "Cid"});
    QTest::newRow("duplicates find the later") << dup << QByteArray("Ann") << 2;
    QTest::newRow("unique") << dup << QByteArray("Bob") << 1;
    QTest::newRow("letter case differs") << dup << QByteArray("ann") << -1;
    QTest::newRow("prefix is not a match") << dup << QByteArray("An") << -1;
    QTest::newRow("empty list") << BirthdayList{} << QByteArray("Ann") << -1;
    QTest::newRow("last of 500") << sampleList(500) << bytesOf(sampleEntry(499).name) << 499;
}

void TestBirthdayList::findEntryByName()
{
    QFETCH(BirthdayList, list);
    QFETCH(QByteArray, name);
    QFETCH(int, index);
    const std::optional<int> found = gw::findEntryByName(list, view(name));
    QCOMPARE(found.value_or(-1), index);
}

void TestBirthdayList::appendStopsAtCapacity()
{
    BirthdayList list = sampleList(499);
    gw::appendEntry(list, sampleEntry(499));
    QCOMPARE(list.entryCount(), 500);
    gw::appendEntry(list, sampleEntry(500));
    QCOMPARE(list.entryCount(), 500);
    QVERIFY(gw::parseList(gw::formatList(list)));
}

QTEST_APPLESS_MAIN(TestBirthdayList)
#include "test_birthdaylist.moc"
