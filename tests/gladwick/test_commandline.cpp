// Gladwick's own options before any QApplication exists: Qt's options pass
// through to QApplication, anything else unknown is an error.
#include "gladwick/commandline.h"

#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qtOptionsPassThrough_data();
    void qtOptionsPassThrough();
    void errors_data();
    void errors();
    void contactCommands_data();
    void contactCommands();
    void listCommands_data();
    void listCommands();
};

void TestCommandLine::qtOptionsPassThrough_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("session restore") << QStringList{"-session",
                                                    "10d2f3a4b5000170000000060001_1700000000_123456"};
    QTest::newRow("platform") << QStringList{"-platform", "xcb"};
    QTest::newRow("platform=") << QStringList{"-platform=wayland"};
    QTest::newRow("two dashes") << QStringList{"--platform", "xcb", "--style=Fusion"};
    QTest::newRow("style and display") << QStringList{"-style", "Fusion", "-display", ":1"};
    QTest::newRow("flags") << QStringList{"-reverse", "-widgetcount", "-nograb"};
    QTest::newRow("window title with a dash") << QStringList{"-qwindowtitle", "-x-"};
}

void TestCommandLine::qtOptionsPassThrough()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(gw::withoutQtOptions(arguments), QStringList{});
    const gw::GladwickCommandLine line = gw::parseCommandLine(arguments);
    QVERIFY2(line.ok, qPrintable(line.error));
}

void TestCommandLine::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "Unknown option 'frobnicate'.";
    QTest::newRow("unknown beside Qt's") << QStringList{"-session", "abc", "-x"} << "Unknown option 'x'.";
    QTest::newRow("a stray word") << QStringList{"list.txt"} << "unexpected argument \"list.txt\"";
    QTest::newRow("import without a file")
        << QStringList{"--import-vcard"} << "Missing value after '--import-vcard'.";
    QTest::newRow("import and export") << QStringList{"--import-vcard", "a.vcf", "--export-ics", "b.ics"}
                                       << "--import-vcard and --export-ics go one at a time";
    QTest::newRow("yes alone") << QStringList{"--yes"} << "--yes goes with --import-vcard";
    QTest::newRow("yes with export") << QStringList{"--export-ics=b.ics", "--yes"}
                                     << "--yes goes with --import-vcard";
    QTest::newRow("empty file name") << QStringList{"--export-ics", ""} << "the file name is empty";
    QTest::newRow("print and export") << QStringList{"--print-pdf", "a.pdf", "--export-csv=b.csv"}
                                      << "--export-csv and --print-pdf go one at a time";
    QTest::newRow("layout alone") << QStringList{"--layout=list"} << "--layout goes with --print-pdf";
    QTest::newRow("layout with an export")
        << QStringList{"--export-vcard", "a.vcf", "--layout", "list"} << "--layout goes with --print-pdf";
    QTest::newRow("unknown layout") << QStringList{"--print-pdf", "a.pdf", "--layout=poster"}
                                    << "--layout takes calendar or list, not \"poster\"";
    QTest::newRow("empty PDF name") << QStringList{"--print-pdf="} << "the file name is empty";
}

void TestCommandLine::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const gw::GladwickCommandLine line = gw::parseCommandLine(arguments);
    QVERIFY(!line.ok);
    QCOMPARE(line.error, error);
}

void TestCommandLine::contactCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("importFile");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("exportFile");
    QTest::newRow("import") << QStringList{"--import-vcard", "a b.vcf"} << "a b.vcf" << false << "";
    QTest::newRow("import =, yes first")
        << QStringList{"--yes", "--import-vcard=x.vcf"} << "x.vcf" << true << "";
    QTest::newRow("export beside Qt's")
        << QStringList{"-platform", "xcb", "--export-ics", "-"} << "" << false << "-";
}

void TestCommandLine::contactCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, importFile);
    QFETCH(bool, yes);
    QFETCH(QString, exportFile);
    const gw::GladwickCommandLine line = gw::parseCommandLine(arguments);
    QVERIFY2(line.ok, qPrintable(line.error));
    QCOMPARE(line.importVcard.value_or(QString()), importFile);
    QCOMPARE(line.importVcard.has_value(), !importFile.isEmpty());
    QCOMPARE(line.yes, yes);
    QCOMPARE(line.exportIcs.value_or(QString()), exportFile);
}

void TestCommandLine::listCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("vcard");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<gw::PrintLayout>("layout");
    QTest::newRow("vCard") << QStringList{"--export-vcard", "a.vcf"} << "a.vcf"
                           << ""
                           << "" << gw::PrintLayout::Calendar;
    QTest::newRow("CSV") << QStringList{"--export-csv=t.csv"} << ""
                         << "t.csv"
                         << "" << gw::PrintLayout::Calendar;
    QTest::newRow("PDF") << QStringList{"--print-pdf", "k.pdf"} << ""
                         << ""
                         << "k.pdf" << gw::PrintLayout::Calendar;
    QTest::newRow("PDF, calendar") << QStringList{"--layout=calendar", "--print-pdf", "k.pdf"} << ""
                                   << ""
                                   << "k.pdf" << gw::PrintLayout::Calendar;
    QTest::newRow("PDF, list") << QStringList{"--print-pdf=k.pdf", "--layout", "list"} << ""
                               << ""
                               << "k.pdf" << gw::PrintLayout::List;
}

void TestCommandLine::listCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, vcard);
    QFETCH(QString, csv);
    QFETCH(QString, pdf);
    QFETCH(gw::PrintLayout, layout);
    const gw::GladwickCommandLine line = gw::parseCommandLine(arguments);
    QVERIFY2(line.ok, qPrintable(line.error));
    QCOMPARE(line.exportVcard.value_or(QString()), vcard);
    QCOMPARE(line.exportCsv.value_or(QString()), csv);
    QCOMPARE(line.printPdf.value_or(QString()), pdf);
    QCOMPARE(line.layout, layout);
    QVERIFY(!line.importVcard && !line.exportIcs);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
