// The CardDAV client against broken and hostile servers (servers/hostile.py):
// the password stays with the server it was set up for, every request and a
// whole sync end in time, answers are bounded and read as they come, and each
// fault is told as what it is.

#include "scriptserver.h"
#include "sync/davclient.h"
#include "sync/davxml.h"

#include <QTest>

using namespace gw::sync;

namespace {

DavAccount anna(const QUrl &server)
{
    return {server, QStringLiteral("anna"), QStringLiteral("secret"), false};
}

// Requests that reached a server other than the first, or carried the
// password under another host name.
int strayRequests(ScriptServer &server)
{
    int stray = 0;
    const QByteArray home = "127.0.0.1:" + QByteArray::number(server.port(0));
    for (const ScriptServer::Request &r : server.requests())
        if (r.server != 0 || (r.authorization && r.host != home))
            ++stray;
    return stray;
}

} // namespace

class TestHostileDav : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void originsCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("default port") << "http://127.0.0.1/a/"
                                      << "http://127.0.0.1:80/b" << true;
        QTest::newRow("case of the host") << "https://DAV.example.org/"
                                          << "https://dav.example.org:443/" << true;
        QTest::newRow("another port") << "http://127.0.0.1:5232/"
                                      << "http://127.0.0.1:5233/" << false;
        QTest::newRow("another name of the same host") << "http://127.0.0.1:5232/"
                                                       << "http://localhost:5232/" << false;
        QTest::newRow("ipv6 loopback") << "http://[::1]:5232/"
                                       << "http://127.0.0.1:5232/" << false;
        QTest::newRow("https down to http") << "https://dav.example.org/"
                                            << "http://dav.example.org:443/" << false;
    }
    void originsCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(DavClient::originOf(QUrl(a)) == DavClient::originOf(QUrl(b)), same);
    }

    void hrefsAreMembersOfTheBookOrNothing_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("member");
        const QString c1 = QStringLiteral("/anna/book/c1.vcf");
        QTest::newRow("relative") << "c1.vcf" << c1;
        QTest::newRow("dot segment") << "./c1.vcf" << c1;
        QTest::newRow("query") << "c1.vcf?x" << c1;
        QTest::newRow("percent-encoded letter") << "/anna/book/c%31.vcf" << c1;
        QTest::newRow("space either way") << "/anna/book/a b.vcf"
                                          << "/anna/book/a%20b.vcf";
        QTest::newRow("sub-delimiters as the server spells them") << "/anna/book/a+b@c.vcf"
                                                                  << "/anna/book/a+b@c.vcf";
        QTest::newRow("encoded sub-delimiter") << "/anna/book/a%2Bb.vcf"
                                               << "/anna/book/a+b.vcf";
        QTest::newRow("beside the book") << "../../other/x.vcf" << QString();
        QTest::newRow("above the root") << "/../../../../etc/y.vcf" << QString();
        QTest::newRow("encoded dots") << "%2e%2e/x.vcf" << QString();
        QTest::newRow("in a folder below") << "/anna/book/sub/x.vcf" << QString();
        QTest::newRow("the book itself") << "/anna/book/" << QString();
        QTest::newRow("another host name") << "http://localhost:5232/anna/book/c1.vcf" << QString();
        QTest::newRow("same origin, absolute") << "http://127.0.0.1:5232/anna/book/c1.vcf" << c1;
    }
    void hrefsAreMembersOfTheBookOrNothing()
    {
        QFETCH(QString, href);
        QFETCH(QString, member);
        QCOMPARE(DavClient::memberHref(QUrl("http://127.0.0.1:5232/anna/book/"), href), member);
    }

    void passwordGoesOnlyToItsServer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("302 at discovery to another port") << "redirect-other-port";
        QTest::newRow("principal under another host name") << "principal-other-host";
        QTest::newRow("book on another port") << "book-other-port";
    }
    void passwordGoesOnlyToItsServer()
    {
        QFETCH(QString, name);
        ScriptServer server(QStringLiteral("hostile.py"), {name});
        QVERIFY2(server.running(), qPrintable(server.log()));
        DavClient client(anna(server.url()));
        const auto books = client.discoverBooks();
        QCOMPARE(books.error.code, DavErrorCode::OtherOrigin);
        QVERIFY(books.value.isEmpty()); // no book of another server is taken for this account's
        QVERIFY(!books.error.detail.isEmpty());
        QCOMPARE(strayRequests(server), 0);
    }

    void redirectedPutSendsNothingOn()
    {
        ScriptServer server(QStringLiteral("hostile.py"), {QStringLiteral("put-redirected")});
        QVERIFY2(server.running(), qPrintable(server.log()));
        DavClient client(anna(server.url()));
        const QUrl book = server.url(0, QStringLiteral("/anna/book/"));
        const auto put = client.putCard(book, QStringLiteral("a.vcf"), "BEGIN:VCARD\r\nEND:VCARD\r\n", {});
        QCOMPARE(put.error.code, DavErrorCode::OtherOrigin);
        QCOMPARE(strayRequests(server), 0);
    }

    void requestHasOneDeadline()
    {
        // One byte each tenth of a second: never idle for a second, but never done within it.
        ScriptServer server(QStringLiteral("hostile.py"), {QStringLiteral("drip")});
        QVERIFY2(server.running(), qPrintable(server.log()));
        DavClient client(anna(server.url()));
        client.setTimeout(1000);
        QCOMPARE(client.discoverBooks().error.code, DavErrorCode::TooSlow);
    }

    void syncHasADeadlineOfItsOwn()
    {
        // Each answer comes in time, but not all of them.
        ScriptServer server(QStringLiteral("hostile.py"), {QStringLiteral("slow")});
        QVERIFY2(server.running(), qPrintable(server.log()));
        DavClient client(anna(server.url()));
        client.setDeadline(QDeadlineTimer(500));
        QCOMPARE(client.discoverBooks().error.code, DavErrorCode::TooSlow);
        client.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY2(client.discoverBooks().ok(), "the same client carries on without the deadline");
    }

    void faultsAreToldAsWhatTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DavErrorCode>("code");
        QTest::newRow("closed mid-body") << "cut-off" << DavErrorCode::Unreachable;
        QTest::newRow("412 on a listing") << "precondition-on-listing" << DavErrorCode::HttpStatus;
        QTest::newRow("endless answer") << "endless" << DavErrorCode::TooLarge;
        QTest::newRow("nested deeper than any server") << "deep" << DavErrorCode::BadResponse;
    }
    void faultsAreToldAsWhatTheyAre()
    {
        QFETCH(QString, name);
        QFETCH(DavErrorCode, code);
        ScriptServer server(QStringLiteral("hostile.py"), {name});
        QVERIFY2(server.running(), qPrintable(server.log()));
        DavClient client(anna(server.url(0, QStringLiteral("/anna/book/"))));
        client.setResponseLimit(1024 * 1024);
        const DavError e = client.readBook(server.url(0, QStringLiteral("/anna/book/"))).error;
        QCOMPARE(e.code, code);
    }

    void onlyTheCardsAskedForAreKept()
    {
        // Every card of the book comes back, and the ones asked for twice.
        ScriptServer server(QStringLiteral("hostile.py"),
                            {QStringLiteral("every-card"), QStringLiteral("300")});
        QVERIFY2(server.running(), qPrintable(server.log()));
        DavClient client(anna(server.url()));
        const QUrl book = server.url(0, QStringLiteral("/anna/book/"));
        const auto cards = client.fetchCards(book, {"/anna/book/c7.vcf", "c9.vcf"});
        QVERIFY2(cards.ok(), qPrintable(describe(cards.error)));
        QStringList hrefs;
        for (const Card &card : cards.value)
            hrefs.append(card.href);
        hrefs.sort();
        QCOMPARE(hrefs, (QStringList{"/anna/book/c7.vcf", "/anna/book/c9.vcf"}));
    }

    void declaredEntitiesAreRefused()
    {
        ScriptServer server(QStringLiteral("hostile.py"), {QStringLiteral("entities"), QStringLiteral("1")});
        QVERIFY2(server.running(), qPrintable(server.log()));
        DavClient client(anna(server.url()));
        const auto cards = client.fetchCards(server.url(0, QStringLiteral("/anna/book/")), {"c0.vcf"});
        QCOMPARE(cards.error.code, DavErrorCode::BadResponse);
    }

    void multistatusIsReadInPieces()
    {
        // Cut anywhere, even inside a name or a character, it reads as a whole.
        const QByteArray body =
            QStringLiteral("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a/b\u00e4.vcf</d:href>"
                           "<d:propstat><d:prop><d:getetag>\"1\"</d:getetag></d:prop><d:status>HTTP/1.1 "
                           "200 OK</d:status></d:propstat></d:response><d:sync-token>t1</d:sync-token>"
                           "</d:multistatus>")
                .toUtf8();
        for (qsizetype cut = 1; cut < body.size(); ++cut) {
            QList<DavResponse> responses;
            MultistatusReader reader([&](DavResponse &&r) { responses.append(std::move(r)); });
            QVERIFY(reader.feed(body.left(cut)));
            QVERIFY(!reader.finish());
            QVERIFY(reader.feed(body.mid(cut)));
            QVERIFY(reader.finish());
            QCOMPARE(responses.size(), 1);
            QCOMPARE(responses.first().href, QStringLiteral("/a/b\u00e4.vcf"));
            QCOMPARE(responses.first().properties.value(propName(davNs, "getetag")).text,
                     QStringLiteral("\"1\""));
            QCOMPARE(reader.syncToken(), QStringLiteral("t1"));
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileDav)
#include "test_hostiledav.moc"
