// Which profile links reach the browser, and as what address.
#include "desktop/weblinks.h"

#include <QTest>

class TestWebLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void browserAddress_data();
    void browserAddress();
};

void TestWebLinks::browserAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened"); // empty: nothing is opened

    QTest::newRow("https") << "https://social.example/anna?x=1&y=%26"
                           << "https://social.example/anna?x=1&y=%26";
    QTest::newRow("http, any case") << "HTTP://Social.example/anna"
                                    << "http://social.example/anna";
    QTest::newRow("blanks around it") << "  https://a.example/b "
                                      << "https://a.example/b";
    QTest::newRow("without a scheme") << "www.social.example/anna"
                                      << "https://www.social.example/anna";
    QTest::newRow("host and port, no scheme") << "social.example:8080/anna"
                                              << "https://social.example:8080/anna";
    QTest::newRow("a file") << "file:///etc/passwd"
                            << "";
    QTest::newRow("a program") << "/usr/bin/xterm"
                               << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("script, odd case") << " JavaScript:alert(1)"
                                      << "";
    QTest::newRow("mail") << "mailto:anna@social.example"
                          << "";
    QTest::newRow("other scheme") << "ftp://social.example/anna"
                                  << "";
    QTest::newRow("no host") << "https:///anna"
                             << "";
    QTest::newRow("relative path") << "../anna"
                                   << "";
    QTest::newRow("home folder") << "~/anna.html"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWebLinks::browserAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    const std::optional<QUrl> url = gw::browserAddress(typed);
    QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), opened);
}

QTEST_APPLESS_MAIN(TestWebLinks)
#include "test_weblinks.moc"
