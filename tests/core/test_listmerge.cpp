#include "core/listmerge.h"

#include <QTest>

namespace {

// One entry per word: "B" is B born 1.1.2000, armed; "/0" sets remindArmed
// "0", "+text" sets the gift ideas, e.g. "B/0+book".
gw::BirthdayEntry entryFrom(const QString &word)
{
    gw::BirthdayEntry e;
    QString rest = word;
    const qsizetype plus = rest.indexOf(u'+');
    if (plus >= 0) {
        e.giftIdeas = rest.mid(plus + 1).toStdString();
        rest.truncate(plus);
    }
    e.remindArmed = "1";
    if (rest.endsWith(QLatin1String("/0"))) {
        e.remindArmed = "0";
        rest.chop(2);
    }
    e.name = rest.toStdString();
    e.birthDay = "1";
    e.birthMonth = "1";
    e.birthYear = "2000";
    e.remindOn = "1";
    return e;
}

gw::BirthdayList listFrom(const QString &words)
{
    gw::BirthdayList list;
    for (const QString &w : words.split(u' ', Qt::SkipEmptyParts))
        list.entries.push_back(entryFrom(w));
    return list;
}

QString wordOf(const gw::BirthdayEntry &e)
{
    QString w = QString::fromStdString(e.name);
    if (e.remindArmed == "0")
        w += QLatin1String("/0");
    if (!e.giftIdeas.empty())
        w += u'+' + QString::fromStdString(e.giftIdeas);
    return w;
}

QString wordsOf(const gw::BirthdayList &list)
{
    QStringList words;
    for (const gw::BirthdayEntry &e : list.entries)
        words << wordOf(e);
    return words.join(u' ');
}

// "0 - 2": mine's entries came from base entries 0 and 2, the middle one is new.
gw::EntryOrigins originsFrom(const QString &text)
{
    gw::EntryOrigins out;
    for (const QString &w : text.split(u' ', Qt::SkipEmptyParts))
        out.push_back(w == QLatin1String("-") ? std::nullopt : std::optional<int>(w.toInt()));
    return out;
}

gw::BirthdayEntry numbered(int i)
{
    return entryFrom(QStringLiteral("P%1").arg(i));
}

} // namespace

class TestListMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void merge_data();
    void merge();
    void matchingDuplicatesInOrder();
    void fullListLeavesDiskAdditionsOut();
    void mergeByField_data();
    void mergeByField();
};

void TestListMerge::merge_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("origins"); // empty: matched by name and birth date
    QTest::addColumn<QString>("expected");

    const QString base = QStringLiteral("A B C");
    // Gladwick left B alone.
    QTest::newRow("untouched / disk unchanged") << base << "A B C"
                                                << "A B C"
                                                << ""
                                                << "A B C";
    QTest::newRow("untouched / disk dismissed") << base << "A B/0 C"
                                                << "A B C"
                                                << ""
                                                << "A B/0 C";
    QTest::newRow("untouched / disk edited") << base << "A B+book C"
                                             << "A B C"
                                             << ""
                                             << "A B+book C";
    QTest::newRow("untouched / disk added") << base << "A B C D"
                                            << "A B C"
                                            << ""
                                            << "A B C D";
    QTest::newRow("untouched / disk added first") << base << "D A B C"
                                                  << "A B C"
                                                  << ""
                                                  << "D A B C";
    QTest::newRow("untouched / disk deleted") << base << "A C"
                                              << "A B C"
                                              << ""
                                              << "A C";
    // Gladwick changed B.
    QTest::newRow("changed / disk unchanged") << base << "A B C"
                                              << "A B+mine C"
                                              << ""
                                              << "A B+mine C";
    QTest::newRow("changed / disk dismissed") << base << "A B/0 C"
                                              << "A B+mine C"
                                              << ""
                                              << "A B+mine C";
    QTest::newRow("changed / disk edited") << base << "A B+book C"
                                           << "A B+mine C"
                                           << ""
                                           << "A B+mine C";
    QTest::newRow("changed / disk added") << base << "A B C D"
                                          << "A B+mine C"
                                          << ""
                                          << "A B+mine C D";
    QTest::newRow("changed / disk deleted") << base << "A C"
                                            << "A B+mine C"
                                            << ""
                                            << "A B+mine C";
    QTest::newRow("renamed / disk dismissed") << base << "A B/0 C"
                                              << "A R C"
                                              << "0 1 2"
                                              << "A R C";
    QTest::newRow("renamed, no origins / disk dismissed") << base << "A B/0 C"
                                                          << "A R C"
                                                          << ""
                                                          << "A R C";
    // Gladwick added E.
    QTest::newRow("added / disk unchanged") << base << "A B C"
                                            << "A B C E"
                                            << ""
                                            << "A B C E";
    QTest::newRow("added / disk dismissed") << base << "A B/0 C"
                                            << "A B C E"
                                            << ""
                                            << "A B/0 C E";
    QTest::newRow("added / disk edited") << base << "A B+book C"
                                         << "A B C E"
                                         << ""
                                         << "A B+book C E";
    QTest::newRow("added / disk added") << base << "A B C D"
                                        << "A B C E"
                                        << ""
                                        << "A B C D E";
    QTest::newRow("added / disk deleted") << base << "A C"
                                          << "A B C E"
                                          << ""
                                          << "A C E";
    QTest::newRow("added / disk added the same") << base << "A B C E"
                                                 << "A B C E"
                                                 << ""
                                                 << "A B C E E";
    // Gladwick deleted B.
    QTest::newRow("deleted / disk unchanged") << base << "A B C"
                                              << "A C"
                                              << ""
                                              << "A C";
    QTest::newRow("deleted / disk dismissed") << base << "A B/0 C"
                                              << "A C"
                                              << ""
                                              << "A C";
    QTest::newRow("deleted / disk edited") << base << "A B+book C"
                                           << "A C"
                                           << ""
                                           << "A C";
    QTest::newRow("deleted / disk added") << base << "A B C D"
                                          << "A C"
                                          << ""
                                          << "A C D";
    QTest::newRow("deleted / disk deleted") << base << "A C"
                                            << "A C"
                                            << ""
                                            << "A C";
    QTest::newRow("all deleted / disk added") << base << "A B C D"
                                              << ""
                                              << ""
                                              << "D";
    // Equal entries match in order.
    QTest::newRow("duplicates: disk dismissed the second") << "X X"
                                                           << "X X/0"
                                                           << "X X"
                                                           << ""
                                                           << "X X/0";
    QTest::newRow("duplicates: first deleted here, second dismissed there") << "X+1 X+2"
                                                                            << "X+1 X/0+2"
                                                                            << "X+2"
                                                                            << "1"
                                                                            << "X/0+2";
    QTest::newRow("duplicates: second deleted here, first dismissed there") << "X X"
                                                                            << "X/0 X"
                                                                            << "X"
                                                                            << ""
                                                                            << "X/0";
    // The file could be read but was empty or emptied.
    QTest::newRow("empty base, disk added") << ""
                                            << "D"
                                            << "E"
                                            << ""
                                            << "D E";
    QTest::newRow("disk emptied, mine untouched") << base << ""
                                                  << "A B C"
                                                  << ""
                                                  << "";
}

void TestListMerge::merge()
{
    QFETCH(QString, base);
    QFETCH(QString, theirs);
    QFETCH(QString, mine);
    QFETCH(QString, origins);
    QFETCH(QString, expected);

    const gw::BirthdayList mineList = listFrom(mine);
    const gw::ListMerge merged =
        gw::mergeLists(listFrom(base), listFrom(theirs), mineList, originsFrom(origins));
    QCOMPARE(wordsOf(merged.list), expected);
    QVERIFY(merged.leftOut.empty());
    QCOMPARE(merged.changedByOthers, expected != mine);
}

void TestListMerge::matchingDuplicatesInOrder()
{
    const gw::BirthdayList from = listFrom(QStringLiteral("X Y X Z X"));
    const gw::BirthdayList to = listFrom(QStringLiteral("Y X X"));
    const std::vector<std::optional<int>> expected = {1, 0, 2, std::nullopt, std::nullopt};
    QVERIFY(gw::matchEntries(from, to) == expected);

    // Other birth-date texts are another person, whatever the name.
    gw::BirthdayList other = listFrom(QStringLiteral("X"));
    other.entries[0].birthDay = "01";
    QVERIFY(!gw::matchEntries(other, listFrom(QStringLiteral("X")))[0]);

    // Names are their bytes: two that decode alike are two people.
    gw::BirthdayList legacy = listFrom(QStringLiteral("J J"));
    legacy.entries[0].name = "J\xfcrgen";
    legacy.entries[1].name = "J\xf6rgen";
    gw::BirthdayList reordered;
    reordered.entries = {legacy.entries[1], legacy.entries[0]};
    QVERIFY((gw::matchEntries(legacy, reordered) == std::vector<std::optional<int>>{1, 0}));

    // Identities kept apart from their entries match as the entries would.
    std::vector<gw::EntryIdentity> kept;
    for (const gw::BirthdayEntry &e : from.entries)
        kept.push_back(gw::EntryIdentity::of(e));
    QVERIFY(gw::matchEntries(kept, to) == expected);
}

void TestListMerge::fullListLeavesDiskAdditionsOut()
{
    gw::BirthdayList base;
    for (int i = 0; i < 498; ++i)
        base.entries.push_back(numbered(i));
    gw::BirthdayList mine = base;
    mine.entries.push_back(entryFrom(QStringLiteral("Mine")));
    gw::BirthdayList theirs = base;
    theirs.entries[3].remindArmed = "0";
    theirs.entries.push_back(entryFrom(QStringLiteral("Disk1")));
    theirs.entries.push_back(entryFrom(QStringLiteral("Disk2")));

    const gw::ListMerge merged = gw::mergeLists(base, theirs, mine, gw::identityOrigins(base));
    QCOMPARE(merged.list.entryCount(), gw::BirthdayList::capacity);
    QCOMPARE(merged.list.entries[3].remindArmed, std::string("0"));
    QCOMPARE(merged.list.entries.back().name, std::string("Mine"));
    QCOMPARE(merged.list.entries[497].name, std::string("P497"));
    QCOMPARE(merged.list.entries[498].name, std::string("Disk1"));
    QCOMPARE(merged.leftOut.size(), std::size_t(1));
    QCOMPARE(merged.leftOut[0].name, std::string("Disk2"));
}

void TestListMerge::mergeByField_data()
{
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("origins");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("conflicts"); // name, field, mine's text, the disk's text

    // Base is "A B C" throughout.
    QTest::newRow("other fields changed on each side") << "A B/0 C"
                                                       << "A B+mine C"
                                                       << ""
                                                       << "A B/0+mine C"
                                                       << "";
    QTest::newRow("same field changed alike") << "A B+book C"
                                              << "A B+book C"
                                              << ""
                                              << "A B+book C"
                                              << "";
    QTest::newRow("same field changed apart") << "A B/0+disk C"
                                              << "A B+mine C"
                                              << ""
                                              << "A B/0+mine C"
                                              << "B 15 mine disk";
    QTest::newRow("changed here, deleted on disk") << "A C"
                                                   << "A B+mine C"
                                                   << ""
                                                   << "A B+mine C"
                                                   << "";
    QTest::newRow("untouched here, deleted on disk") << "A C"
                                                     << "A B C"
                                                     << ""
                                                     << "A C"
                                                     << "";
    QTest::newRow("added alike on both sides") << "A B C D"
                                               << "A B C D"
                                               << "0 1 2 -"
                                               << "A B C D"
                                               << "";
    QTest::newRow("added apart on both sides") << "A B C D+disk"
                                               << "A B C D"
                                               << "0 1 2 -"
                                               << "A B C D+disk D"
                                               << "";
    QTest::newRow("renamed here, dismissed on disk") << "A B/0 C"
                                                     << "A E C"
                                                     << "0 1 2"
                                                     << "A E/0 C"
                                                     << "";
}

void TestListMerge::mergeByField()
{
    QFETCH(QString, theirs);
    QFETCH(QString, mine);
    QFETCH(QString, origins);
    QFETCH(QString, expected);
    QFETCH(QString, conflicts);

    const gw::BirthdayList mineList = listFrom(mine);
    const gw::ListMerge merged = gw::mergeListsByField(listFrom(QStringLiteral("A B C")), listFrom(theirs),
                                                       mineList, originsFrom(origins));
    QCOMPARE(wordsOf(merged.list), expected);
    QStringList told;
    for (const gw::FieldConflict &c : merged.conflicts)
        told << QStringLiteral("%1 %2 %3 %4")
                    .arg(QString::fromStdString(c.name))
                    .arg(c.field)
                    .arg(QString::fromStdString(c.kept), QString::fromStdString(c.gaveWay));
    QCOMPARE(told.join(u';'), conflicts);
    QCOMPARE(merged.changedByOthers, expected != mine);
}

QTEST_APPLESS_MAIN(TestListMerge)
#include "test_listmerge.moc"
