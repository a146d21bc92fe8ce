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
}

void TestCommandLine::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const gw::GladwickCommandLine line = gw::parseCommandLine(arguments);
    QVERIFY(!line.ok);
    QCOMPARE(line.error, error);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
