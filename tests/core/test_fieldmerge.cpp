// The one field-merge rule, with either side as the winner.
#include "core/fieldmerge.h"
#include "entrybuilder.h"

#include <QTest>

Q_DECLARE_METATYPE(gw::Winner)

namespace {

gw::BirthdayEntry withGifts(const QString &gifts)
{
    // No reminder fields: a test of them sets them itself.
    return testsupport::entry("Ada", "10", "12", "1815", gifts.toStdString(), "", "");
}

} // namespace

class TestFieldMerge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneField_data();
    void oneField();
    void fieldsLeftOutKeepMine();
};

void TestFieldMerge::oneField_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<gw::Winner>("winner");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("conflict"); // "kept/gave way", or empty

    for (const auto winner : {gw::Winner::Mine, gw::Winner::Theirs}) {
        const char *side = winner == gw::Winner::Mine ? "mine wins" : "theirs wins";
        QTest::addRow("untouched, %s", side) << "a"
                                             << "a"
                                             << "a" << winner << "a"
                                             << "";
        QTest::addRow("changed by mine, %s", side) << "a"
                                                   << "m"
                                                   << "a" << winner << "m"
                                                   << "";
        QTest::addRow("changed by theirs, %s", side) << "a"
                                                     << "a"
                                                     << "t" << winner << "t"
                                                     << "";
        QTest::addRow("changed alike, %s", side) << "a"
                                                 << "x"
                                                 << "x" << winner << "x"
                                                 << "";
        QTest::addRow("emptied by theirs, %s", side) << "a"
                                                     << "a"
                                                     << "" << winner << ""
                                                     << "";
        QTest::addRow("no base, only mine has it, %s", side) << ""
                                                             << "m"
                                                             << "" << winner << "m"
                                                             << "";
        QTest::addRow("no base, only theirs has it, %s", side) << ""
                                                               << ""
                                                               << "t" << winner << "t"
                                                               << "";
    }
    QTest::newRow("changed apart, mine wins") << "a"
                                              << "m"
                                              << "t" << gw::Winner::Mine << "m"
                                              << "m/t";
    QTest::newRow("changed apart, theirs wins") << "a"
                                                << "m"
                                                << "t" << gw::Winner::Theirs << "t"
                                                << "t/m";
    QTest::newRow("emptied by mine, changed by theirs") << "a"
                                                        << ""
                                                        << "t" << gw::Winner::Mine << ""
                                                        << "/t";
    QTest::newRow("no base, both have it, theirs wins") << ""
                                                        << "m"
                                                        << "t" << gw::Winner::Theirs << "t"
                                                        << "t/m";
}

void TestFieldMerge::oneField()
{
    QFETCH(QString, base);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(gw::Winner, winner);
    QFETCH(QString, expected);
    QFETCH(QString, conflict);

    std::vector<gw::FieldConflict> conflicts;
    const gw::BirthdayEntry merged =
        gw::mergeFields(withGifts(base), withGifts(mine), withGifts(theirs), winner, &conflicts);
    QCOMPARE(QString::fromStdString(merged.giftIdeas), expected);
    QStringList told;
    for (const gw::FieldConflict &c : conflicts) {
        QCOMPARE(c.field, int(gw::BirthdayEntry::GiftIdeas));
        QCOMPARE(c.name, std::string("Ada"));
        told << QString::fromStdString(c.kept + '/' + c.gaveWay);
    }
    QCOMPARE(told.join(u';'), conflict);
    // Without a list to tell them in, the merge is the same.
    QVERIFY(gw::mergeFields(withGifts(base), withGifts(mine), withGifts(theirs), winner) == merged);
}

void TestFieldMerge::fieldsLeftOutKeepMine()
{
    gw::BirthdayEntry base = withGifts(QStringLiteral("book"));
    gw::BirthdayEntry mine = base;
    gw::BirthdayEntry theirs = base;
    mine.remindArmed = "0";
    theirs.remindArmed = "1";
    theirs.name = "Ada Lovelace";
    theirs.giftIdeas = "pen";

    std::vector<gw::FieldConflict> conflicts;
    const gw::BirthdayEntry merged =
        gw::mergeFields(base, mine, theirs, gw::Winner::Theirs, &conflicts,
                        [](int field) { return field != gw::BirthdayEntry::RemindArmed; });
    QCOMPARE(merged.remindArmed, std::string("0"));
    QCOMPARE(merged.giftIdeas, std::string("pen"));
    QVERIFY(conflicts.empty());

    // A conflict names the entry as the merge left it.
    mine.giftIdeas = "ink";
    gw::mergeFields(base, mine, theirs, gw::Winner::Theirs, &conflicts);
    QCOMPARE(conflicts.size(), std::size_t(2)); // remindArmed and gift ideas
    QCOMPARE(conflicts[0].field, int(gw::BirthdayEntry::RemindArmed));
    QCOMPARE(conflicts[1].name, std::string("Ada Lovelace"));
    QCOMPARE(conflicts[1].gaveWay, std::string("ink"));
}

QTEST_APPLESS_MAIN(TestFieldMerge)
#include "test_fieldmerge.moc"
