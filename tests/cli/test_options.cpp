// The gladwick command's option table: what it answers itself and what it
// hands to the window program unchanged.
#include "cli/options.h"

#include <QTest>

using gw::cli::Action;

Q_DECLARE_METATYPE(gw::cli::Action)

class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void helpListsEveryOption();
};

void TestOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("days"); // -1: none
    QTest::addColumn<bool>("tsv");
    QTest::addColumn<QString>("error");

    QTest::newRow("plain start") << QStringList{} << Action::StartWindow << -1 << false << "";
    QTest::newRow("Qt's options go on")
        << QStringList{"-session", "1a2b", "-platform", "xcb"} << Action::StartWindow << -1 << false << "";
    QTest::newRow("unknown options go on")
        << QStringList{"--import-vcard", "x.vcf"} << Action::StartWindow << -1 << false << "";
    QTest::newRow("help") << QStringList{"--help"} << Action::Help << -1 << false << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << -1 << false << "";
    QTest::newRow("help wins") << QStringList{"--upcoming", "--help"} << Action::Help << -1 << false << "";
    QTest::newRow("version") << QStringList{"--version"} << Action::Version << -1 << false << "";
    QTest::newRow("upcoming") << QStringList{"--upcoming"} << Action::Upcoming << -1 << false << "";
    QTest::newRow("upcoming DAYS") << QStringList{"--upcoming", "10"} << Action::Upcoming << 10 << false
                                   << "";
    QTest::newRow("upcoming=DAYS") << QStringList{"--upcoming=0"} << Action::Upcoming << 0 << false << "";
    QTest::newRow("more days than a year")
        << QStringList{"--upcoming", "99999999999"} << Action::Upcoming << 365 << false << "";
    QTest::newRow("tsv") << QStringList{"--upcoming", "3", "--format=tsv"} << Action::Upcoming << 3 << true
                         << "";
    QTest::newRow("tsv first") << QStringList{"--format", "tsv", "--upcoming"} << Action::Upcoming << -1
                               << true << "";
    QTest::newRow("bad days") << QStringList{"--upcoming=-3"} << Action::Error << -1 << false
                              << "--upcoming takes a number of days, not \"-3\"";
    QTest::newRow("stray word") << QStringList{"--upcoming", "ten"} << Action::Error << -1 << false
                                << "--upcoming does not go with \"ten\"";
    QTest::newRow("other format") << QStringList{"--upcoming", "--format=csv"} << Action::Error << -1 << false
                                  << "--format knows only tsv, not \"csv\"";
    QTest::newRow("format alone") << QStringList{"--format=tsv"} << Action::Error << -1 << false
                                  << "--format=tsv goes with --upcoming";
}

void TestOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(int, days);
    QFETCH(bool, tsv);
    QFETCH(QString, error);

    std::vector<std::string> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toStdString());
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    const gw::cli::Request request = gw::cli::parseArguments(views);
    QCOMPARE(request.action, action);
    QCOMPARE(request.days.value_or(-1), days);
    QCOMPARE(request.tsv, tsv);
    QCOMPARE(QString::fromStdString(request.error), error);
}

void TestOptions::helpListsEveryOption()
{
    const std::string help = gw::cli::helpText();
    for (const gw::cli::OptionRow &o : gw::cli::optionTable)
        QVERIFY2(help.find("  " + std::string(o.name)) != std::string::npos, o.name.data());
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        QVERIFY2(end - start <= 79, help.substr(start, end - start).c_str());
        start = end + 1;
    }
    QCOMPARE(gw::cli::versionText(), std::string("gladwick " GLADWICK_VERSION "\n"));
}

QTEST_APPLESS_MAIN(TestOptions)
#include "test_options.moc"
