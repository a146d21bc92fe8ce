#include "mainwindowfixture.h"

#include "gladwick/listsorting.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using entryfixture::detailsOf;
using entryfixture::listOf;
using entryfixture::visibleListOf;
using gw::MainWindow;
using mainwindowfixture::column;
using mainwindowfixture::MainWindowFixture;

namespace {

void clickHeader(QTreeWidget *list, int c)
{
    QHeaderView *header = list->header();
    const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestMainWindowLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowColumns();
    void monthLists_data();
    void monthLists();
    void emptyListLeavesEveryListEmpty();
    void todayColouredInEveryColumn();
    void refillEmptiesFirst();

    void foldedTextOrder_data();
    void foldedTextOrder();
    void sortByColumn_data();
    void sortByColumn();
    void unknownYearsSortLastAscending_data();
    void unknownYearsSortLastAscending();
    void directionPerListAndRefill();
    void sortKeepsTheSelectedRow();
};

// Today is 10 June 2024 in the fixture.
void TestMainWindowLists::rowColumns()
{
    MainWindowFixture f;
    f.addEntry("Ada", "05", "03", "1990", "1");
    f.addEntry("Ada", "7", "12", "2001", "0");
    f.addEntry("Cy", "11", "6", "2030", "");
    f.addEntry("Dee", "1", "x", "1990", " 2");
    // Without a year: Year and Age stay empty, the days are counted as for everyone.
    f.addEntry("Eve", "15", "3", "", "1");
    f.addEntry("Fay", "10", "6", "n/a", "1");
    MainWindow &window = f.build();
    window.fillAllList();
    QTreeWidget *list = listOf(window, 0);

    QCOMPARE(list->topLevelItemCount(), 6);
    QCOMPARE(column(list, 0), QString("Ada|Ada|Cy|Dee|Eve|Fay"));
    QCOMPARE(column(list, 1), QString("05|7|11|1|15|10")); // as stored
    QCOMPARE(column(list, 2), QString("03|12|6|x|3|6"));
    QCOMPARE(column(list, 3), QString("1990|2001|2030|1990||"));
    QCOMPARE(column(list, 4), QString("34|22|-7|34||"));
    QCOMPARE(column(list, 5), QString("269|180|1|205|279|0"));
    QCOMPARE(column(list, 6), QString("X|||X|X|X"));
    // The today colour does not need a year.
    QCOMPARE(list->topLevelItem(5)->background(4).color(), QColor(0, 193, 193));
}

void TestMainWindowLists::monthLists_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("listedOn"); // 0: only the All list

    QTest::newRow("3 February") << "2" << 2;
    QTest::newRow("leading zero") << "02" << 2;
    QTest::newRow("leading blank and text") << " 9th" << 9;
    QTest::newRow("December") << "12" << 12;
    QTest::newRow("13") << "13" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("negative") << "-2" << 0;
    // Like the dates, a month keeps the low 32 bits of its number.
    QTest::newRow("beyond 32 bits") << "4294967298" << 2;
}

void TestMainWindowLists::monthLists()
{
    QFETCH(QString, month);
    QFETCH(int, listedOn);

    MainWindowFixture f;
    f.addEntry("Someone", "3", month.toStdString(), "1980");
    MainWindow &window = f.build();
    window.fillAllList();
    for (int m = 1; m <= 12; ++m)
        window.fillMonthList(m);
    QCOMPARE(listOf(window, 0)->topLevelItemCount(), 1);
    for (int m = 1; m <= 12; ++m)
        QVERIFY2(listOf(window, m)->topLevelItemCount() == (m == listedOn ? 1 : 0),
                 qPrintable(QString::number(m)));
}

void TestMainWindowLists::emptyListLeavesEveryListEmpty()
{
    MainWindowFixture f;
    MainWindow &window = f.build();
    for (int tab = 0; tab < 13; ++tab) {
        window.setCurrentTab(tab);
        window.refillVisibleList();
        QCOMPARE(listOf(window, tab)->topLevelItemCount(), 0);
    }
}

void TestMainWindowLists::todayColouredInEveryColumn()
{
    MainWindowFixture f;
    f.addEntry("Yesterday", "9", "6", "2000");
    f.addEntry("Today", "10", "6", "2000");
    f.addEntry("Tomorrow", "11", "6", "2000");
    MainWindow &window = f.build();
    window.setCurrentTab(6);
    window.refillVisibleList();
    QTreeWidget *list = listOf(window, 6);
    QCOMPARE(column(list, 0), QString("Yesterday|Today|Tomorrow"));
    QCOMPARE(column(list, 4), QString("24|24|23"));
    QCOMPARE(column(list, 5), QString("365|0|1"));
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(list->topLevelItem(1)->background(c).color(), QColor(0, 193, 193));
        QCOMPARE(list->topLevelItem(0)->background(c).style(), Qt::NoBrush);
        QCOMPARE(list->topLevelItem(2)->background(c).style(), Qt::NoBrush);
        QCOMPARE(list->topLevelItem(1)->foreground(c).style(), Qt::NoBrush);
    }

    // The numbers are those of the fill: a day later the next fill moves the colour.
    f.today = {11, 6, 2024};
    window.refillVisibleList();
    QCOMPARE(list->topLevelItem(1)->background(0).style(), Qt::NoBrush);
    QCOMPARE(list->topLevelItem(2)->background(6).color(), QColor(0, 193, 193));
}

void TestMainWindowLists::refillEmptiesFirst()
{
    MainWindowFixture f;
    f.addEntry("One", "1", "1", "1990");
    f.addEntry("Two", "2", "1", "1990");
    MainWindow &window = f.build();
    window.fillAllList();
    window.fillAllList();
    QCOMPARE(listOf(window, 0)->topLevelItemCount(), 2);
    f.list.entries.erase(f.list.entries.begin());
    window.fillMonthList(1);
    window.fillMonthList(1);
    QCOMPARE(column(listOf(window, 1), 0), QString("Two"));
}

void TestMainWindowLists::foldedTextOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("A-Z folded") << "ANNA"
                                << "anna" << 0;
    QTest::newRow("mixed case") << "McDonald"
                                << "mcdonald" << 0;
    QTest::newRow("folded before comparing") << "b"
                                             << "A" << 1;
    QTest::newRow("underscore after letters once folded") << "_"
                                                          << "Z" << -1;
    QTest::newRow("accented letters not folded") << "\u00c9mile"
                                                 << "\u00e9mile" << -1;
    QTest::newRow("accented after z") << "\u00e9"
                                      << "z" << 1;
    QTest::newRow("prefix first") << "Ann"
                                  << "anna" << -1;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
}

void TestMainWindowLists::foldedTextOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(sign(gw::compareFoldedText(a.toStdString(), b.toStdString())), order);
    QCOMPARE(sign(gw::compareFoldedText(b.toStdString(), a.toStdString())), -order);
}

void TestMainWindowLists::sortByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("ascending");
    QTest::addColumn<QString>("descending");

    // Table order: Bob, anna, Zoe, ANNA, Émile, Anna
    QTest::newRow("names, case of A-Z alike, ties in table order") << 0 << "anna|ANNA|Anna|Bob|Zoe|\u00c9mile"
                                                                   << "\u00c9mile|Zoe|Bob|anna|ANNA|Anna";
    QTest::newRow("days as numbers: 3 before 10") << 1 << "3|4|05|10|$B|22"
                                                  << "22|$B|10|05|4|3";
    QTest::newRow("years, signed") << 3 << "-5|0|4294967297|1990|2000|2000"
                                   << "2000|2000|1990|4294967297|0|-5";
    QTest::newRow("remind mark as text") << 6 << "|||X|X|X"
                                         << "X|X|X|||";
}

void TestMainWindowLists::sortByColumn()
{
    QFETCH(int, column);
    QFETCH(QString, ascending);
    QFETCH(QString, descending);

    MainWindowFixture f;
    f.addEntry("Bob", "10", "1", "2000", "1");
    f.addEntry("anna", "3", "1", "0", "0");
    f.addEntry("Zoe", "22", "1", "-5", "1");
    f.addEntry("ANNA", "05", "1", "1990", "0");
    f.addEntry("\u00c9mile", "$B", "1", "4294967297", "1"); // $B is 11; the year wraps to 1
    f.addEntry("Anna", "4", "1", "2000", "");
    MainWindow &window = f.buildShown();
    window.fillAllList();
    QTreeWidget *list = listOf(window, 0);

    clickHeader(list, column);
    QCOMPARE(mainwindowfixture::column(list, column), ascending);
    clickHeader(list, column);
    QCOMPARE(mainwindowfixture::column(list, column), descending);
    clickHeader(list, column);
    QCOMPARE(mainwindowfixture::column(list, column), ascending);
    QVERIFY(!list->header()->isSortIndicatorShown());
}

void TestMainWindowLists::unknownYearsSortLastAscending_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("ascending");
    QTest::addColumn<QString>("descending");

    // Table order: Bo (no year), Ann 1990, Di (year "?"), Cy 1985, Al 0
    QTest::newRow("years") << 3 << "Al|Cy|Ann|Bo|Di"
                           << "Bo|Di|Ann|Cy|Al";
    QTest::newRow("ages") << 4 << "Ann|Cy|Al|Bo|Di"
                          << "Bo|Di|Al|Cy|Ann";
    QTest::newRow("days left ignore the year") << 5 << "Di|Bo|Ann|Cy|Al"
                                               << "Al|Cy|Ann|Bo|Di";
}

void TestMainWindowLists::unknownYearsSortLastAscending()
{
    QFETCH(int, column);
    QFETCH(QString, ascending);
    QFETCH(QString, descending);

    MainWindowFixture f;
    f.addEntry("Bo", "20", "6", "");
    f.addEntry("Ann", "1", "7", "1990");
    f.addEntry("Di", "11", "6", "?");
    f.addEntry("Cy", "2", "7", "1985");
    f.addEntry("Al", "3", "7", "0");
    MainWindow &window = f.buildShown();
    window.fillAllList();
    QTreeWidget *list = listOf(window, 0);

    clickHeader(list, column);
    QCOMPARE(mainwindowfixture::column(list, 0), ascending);
    clickHeader(list, column);
    QCOMPARE(mainwindowfixture::column(list, 0), descending);
}

void TestMainWindowLists::directionPerListAndRefill()
{
    MainWindowFixture f;
    f.addEntry("Cy", "1", "1", "1990");
    f.addEntry("Ann", "3", "1", "1990");
    f.addEntry("Bo", "2", "1", "1990");
    MainWindow &window = f.buildShown();
    window.fillAllList();
    QTreeWidget *all = listOf(window, 0);

    clickHeader(all, 0);
    QCOMPARE(column(all, 0), QString("Ann|Bo|Cy"));
    // Another column sorts ascending again, and so does the first one after it.
    clickHeader(all, 1);
    QCOMPARE(column(all, 0), QString("Cy|Bo|Ann"));
    clickHeader(all, 0);
    QCOMPARE(column(all, 0), QString("Ann|Bo|Cy"));

    // A refill puts the table order back; the list still remembers its last sort.
    window.refillVisibleList();
    QCOMPARE(column(all, 0), QString("Cy|Ann|Bo"));
    clickHeader(all, 0);
    QCOMPARE(column(all, 0), QString("Cy|Bo|Ann"));

    // Each list has its own memory.
    f.child<QTabWidget>("tabPanel")->setCurrentIndex(1);
    QTreeWidget *january = listOf(window, 1);
    QCOMPARE(column(january, 0), QString("Cy|Ann|Bo"));
    clickHeader(january, 0);
    QCOMPARE(column(january, 0), QString("Ann|Bo|Cy"));
}

void TestMainWindowLists::sortKeepsTheSelectedRow()
{
    MainWindowFixture f;
    f.addEntry("Cy", "1", "1", "1990");
    f.addEntry("Ann", "3", "1", "1990");
    MainWindow &window = f.buildShown();
    window.fillAllList();
    QTreeWidget *list = listOf(window, 0);
    list->setCurrentItem(list->topLevelItem(0));
    clickHeader(list, 0);
    QCOMPARE(column(list, 0), QString("Ann|Cy"));
    QCOMPARE(list->currentItem()->text(0), QString("Cy"));
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().at(0)->text(0), QString("Cy"));
}

QTEST_MAIN(TestMainWindowLists)
#include "test_mainwindow_lists.moc"
