// The CardDAV client against a real Radicale: discovery, the sync report,
// card transfer with preconditions, and the faults that must stay words.

#include "radicaleserver.h"
#include "sync/davclient.h"
#include "sync/davxml.h"

#include <QTest>

using namespace gw::sync;

namespace {

const QString user = QStringLiteral("anna");
const QString password = QStringLiteral("p\u00e4ss:word");

QByteArray card(const QString &uid, const QString &name, const QString &bday = QStringLiteral("1970-03-10"))
{
    return QStringLiteral(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:;%2;;;\r\nBDAY:%3\r\nEND:VCARD\r\n")
        .arg(uid, name, bday)
        .toUtf8();
}

} // namespace

class TestDavClient : public QObject {
    Q_OBJECT

    RadicaleServer server;
    QUrl book;

    DavAccount account(const QUrl &address) const { return {address, user, password, false}; }

private Q_SLOTS:
    void initTestCase()
    {
        server.addUser(user, password);
        server.addUser(QStringLiteral("bert"), QStringLiteral("other"));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QVERIFY(server.makeBook(user, password, QStringLiteral("family"), QStringLiteral("Family")));
        book = server.url().resolved(QUrl(QStringLiteral("/anna/family/")));
    }

    void multistatusIsReadWhateverThePrefixes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("etag");
        QTest::newRow("default namespace")
            << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>/a/1.vcf</href><propstat><prop>"
                          "<getetag>\"e1\"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat>"
                          "</response></multistatus>")
            << "/a/1.vcf"
            << "\"e1\"";
        QTest::newRow("prefixed, status first")
            << QByteArray(
                   "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href> /a/2.vcf </D:href><D:propstat>"
                   "<D:status>HTTP/1.1 200 OK</D:status><D:prop><D:getetag>\"e2\"</D:getetag></D:prop>"
                   "</D:propstat></D:response></D:multistatus>")
            << "/a/2.vcf"
            << "\"e2\"";
        QTest::newRow("property in a 404 propstat is not there")
            << QByteArray(
                   "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a/3.vcf</d:href><d:propstat>"
                   "<d:prop><d:getetag/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>"
                   "</d:response></d:multistatus>")
            << "/a/3.vcf" << QString();
    }
    void multistatusIsReadWhateverThePrefixes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, href);
        QFETCH(QString, etag);
        const auto status = parseMultistatus(body);
        QVERIFY(status);
        QCOMPARE(status->responses.size(), 1);
        QCOMPARE(status->responses.first().href, href);
        QCOMPARE(status->responses.first().properties.value(propName(davNs, "getetag")).text, etag);
    }

    void notAMultistatusIsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html") << QByteArray("<html><body>Login</body></html>");
        QTest::newRow("cut off") << QByteArray("<multistatus xmlns=\"DAV:\"><response><href>/a");
        QTest::newRow("empty") << QByteArray();
    }
    void notAMultistatusIsRefused()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!parseMultistatus(body));
    }

    void discoveryFindsTheBooks_data()
    {
        QTest::addColumn<QString>("start");
        // The root goes through /.well-known/carddav, whose redirect must carry the PROPFIND body.
        QTest::newRow("server root") << QStringLiteral("/");
        QTest::newRow("principal") << QStringLiteral("/anna/");
        QTest::newRow("the book itself") << QStringLiteral("/anna/family/");
    }
    void discoveryFindsTheBooks()
    {
        QFETCH(QString, start);
        DavClient client(account(server.url().resolved(QUrl(start))));
        const auto books = client.discoverBooks();
        QVERIFY2(books.ok(), qPrintable(describe(books.error)));
        QCOMPARE(books.value.size(), 1);
        QCOMPARE(books.value.first().url, book);
        QCOMPARE(books.value.first().displayName, QStringLiteral("Family"));
        QVERIFY(!books.value.first().syncToken.isEmpty());
    }

    void aUserWithoutBooksGetsOneMade()
    {
        DavClient client({server.url(), QStringLiteral("bert"), QStringLiteral("other"), false});
        auto books = client.discoverBooks();
        QVERIFY2(books.ok(), qPrintable(describe(books.error)));
        QVERIFY(books.value.isEmpty());
        const auto home = client.addressBookHome();
        QVERIFY(home.ok());
        const auto made =
            client.createBook(home.value, QStringLiteral("birthdays"), QStringLiteral("Birthdays"));
        QVERIFY2(made.ok(), qPrintable(describe(made.error)));
        books = client.discoverBooks();
        QCOMPARE(books.value.size(), 1);
        QCOMPARE(books.value.first().displayName, QStringLiteral("Birthdays"));
    }

    void wrongPasswordIsUnauthorized()
    {
        DavClient client({server.url(), user, QStringLiteral("wrong"), false});
        QCOMPARE(client.discoverBooks().error.code, DavErrorCode::Unauthorized);
    }

    void plainHttpOnlyToLoopback_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("127.0.0.1") << "http://127.0.0.1/" << false << true;
        QTest::newRow("localhost") << "http://LocalHost/" << false << true;
        QTest::newRow("::1") << "http://[::1]/" << false << true;
        QTest::newRow("documentation net") << "http://192.0.2.7/dav/" << false << false;
        QTest::newRow("a name") << "http://dav.example.org/" << false << false;
        QTest::newRow("documentation net, ticked") << "http://192.0.2.7/dav/" << true << true;
    }
    void plainHttpOnlyToLoopback()
    {
        QFETCH(QString, address);
        QFETCH(bool, ticked);
        QFETCH(bool, allowed);
        // Refused before any connection unless the user ticked plain http (192.0.2.7
        // is a documentation address: the ticked try reaches nobody).
        DavClient client({QUrl(address), user, password, ticked});
        client.setTimeout(2000);
        const auto result = client.discoverBooks();
        QCOMPARE(result.error.code == DavErrorCode::InsecureRefused, !allowed);
    }

    void untrustedCertificateIsRefused()
    {
        RadicaleServer tls;
        tls.addUser(user, password);
        QVERIFY(tls.useSelfSignedTls());
        QVERIFY2(tls.start(), qPrintable(tls.log()));
        DavClient client(account(tls.url()));
        QCOMPARE(client.discoverBooks().error.code, DavErrorCode::TlsUntrusted);
    }

    void cardsGoUpAndComeBack()
    {
        DavClient client(account(server.url()));
        const auto etag = client.putCard(book, QStringLiteral("u1.vcf"), card("u1", "Anna"), QString());
        QVERIFY2(etag.ok(), qPrintable(describe(etag.error)));
        QVERIFY(!etag.value.isEmpty());
        // Creating over an existing card is a precondition failure, not a silent overwrite.
        QCOMPARE(client.putCard(book, QStringLiteral("u1.vcf"), card("u1", "Other"), QString()).error.code,
                 DavErrorCode::PreconditionFailed);

        const auto listed = client.listCards(book);
        QVERIFY(listed.ok());
        QCOMPARE(listed.value.cards.size(), 1);
        QCOMPARE(listed.value.cards.first().href, QStringLiteral("/anna/family/u1.vcf"));
        QCOMPARE(listed.value.cards.first().etag, etag.value);

        const auto cards = client.fetchCards(book, {"/anna/family/u1.vcf", "/anna/family/gone.vcf"});
        QVERIFY(cards.ok());
        QCOMPARE(cards.value.size(), 1);
        QVERIFY(cards.value.first().data.contains("FN:Anna"));
        QCOMPARE(cards.value.first().etag, etag.value);

        // Another writer changes it: our stale ETag no longer matches.
        const QString theirs = server.putCard(user, password, "/anna/family/u1.vcf", card("u1", "Anna B"));
        QVERIFY(!theirs.isEmpty());
        QCOMPARE(client.putCard(book, QStringLiteral("u1.vcf"), card("u1", "Mine"), etag.value).error.code,
                 DavErrorCode::PreconditionFailed);
        QCOMPARE(client.deleteCard(book, QStringLiteral("u1.vcf"), etag.value).error.code,
                 DavErrorCode::PreconditionFailed);
        QVERIFY(client.deleteCard(book, QStringLiteral("u1.vcf"), theirs).ok());
        QCOMPARE(client.listCards(book).value.cards.size(), 0);
    }

    void syncReportGivesChangesSinceTheToken()
    {
        QVERIFY(server.makeBook(user, password, QStringLiteral("synced"), QStringLiteral("Synced")));
        const QUrl synced = server.url().resolved(QUrl(QStringLiteral("/anna/synced/")));
        DavClient client(account(server.url()));
        QVERIFY(client.putCard(synced, "a.vcf", card("a", "A"), {}).ok());
        const auto b = client.putCard(synced, "b.vcf", card("b", "B"), {});
        QVERIFY(b.ok());

        const auto first = client.syncCollection(synced, QString());
        QVERIFY2(first.ok(), qPrintable(describe(first.error)));
        QCOMPARE(first.value.changed.size(), 2);
        QVERIFY(!first.value.token.isEmpty());

        QVERIFY(client.putCard(synced, "c.vcf", card("c", "C"), {}).ok());
        QVERIFY(client.deleteCard(synced, "b.vcf", b.value).ok());
        const auto next = client.syncCollection(synced, first.value.token);
        QVERIFY(next.ok());
        QCOMPARE(next.value.changed.size(), 1);
        QCOMPARE(next.value.changed.first().href, QStringLiteral("/anna/synced/c.vcf"));
        QCOMPARE(next.value.removed, QStringList{"/anna/synced/b.vcf"});

        const QString expired = QStringLiteral("http://radicale.org/ns/sync/0000");
        QCOMPARE(client.syncCollection(synced, expired).error.code, DavErrorCode::TokenInvalid);
    }

    void responseOverTheLimitIsRefused()
    {
        DavClient client(account(server.url()));
        client.setResponseLimit(64);
        QCOMPARE(client.discoverBooks().error.code, DavErrorCode::TooLarge);
    }

    void bigCardsAreFetchedInSmallerBatches()
    {
        // Each card is under the limit, the batch is far over it; one card alone is over it.
        QVERIFY(server.makeBook(user, password, QStringLiteral("large"), QStringLiteral("Large")));
        const QUrl large = server.url().resolved(QUrl(QStringLiteral("/anna/large/")));
        DavClient client(account(server.url()));
        const QByteArray note = "NOTE:" + QByteArray(3000, 'n') + "\r\nEND:VCARD";
        QStringList hrefs;
        for (int i = 0; i < 7; ++i) {
            const QString name = QStringLiteral("c%1").arg(i);
            QVERIFY(
                client.putCard(large, name + ".vcf", card(name, name).replace("END:VCARD", note), {}).ok());
            hrefs.append("/anna/large/" + name + ".vcf");
        }
        const QByteArray huge = "NOTE:" + QByteArray(20000, 'h') + "\r\nEND:VCARD";
        QVERIFY(client.putCard(large, "huge.vcf", card("huge", "Huge").replace("END:VCARD", huge), {}).ok());
        hrefs.insert(3, "/anna/large/huge.vcf");

        client.setResponseLimit(8 * 1024);
        const auto cards = client.fetchCards(large, hrefs);
        QVERIFY2(cards.ok(), qPrintable(describe(cards.error)));
        QCOMPARE(cards.value.size(), 8);
        QStringList fetched, tooLarge;
        for (const Card &c : cards.value) {
            (c.tooLarge ? tooLarge : fetched).append(c.href);
            QCOMPARE(c.data.isEmpty(), c.tooLarge);
        }
        QCOMPARE(tooLarge, QStringList{"/anna/large/huge.vcf"});
        hrefs.removeAt(3);
        fetched.sort();
        QCOMPARE(fetched, hrefs);
    }

    void bookGoneOrForbidden_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<DavErrorCode>("code");
        QTest::newRow("missing") << "/anna/nothing/" << DavErrorCode::NotFound;
        QTest::newRow("another user's") << "/bert/birthdays/" << DavErrorCode::Forbidden;
    }
    void bookGoneOrForbidden()
    {
        QFETCH(QString, path);
        QFETCH(DavErrorCode, code);
        DavClient client(account(server.url()));
        const DavError e = client.syncCollection(server.url().resolved(QUrl(path)), {}).error;
        QCOMPARE(e.code, code);
        QVERIFY(!describe(e).isEmpty());
    }

    void redirectCarriesTheBody()
    {
        // Radicale answers /.well-known/carddav with 301 to the root. Had the body been
        // dropped there, the PROPFIND would be an allprop, whose answer holds resourcetype.
        DavClient client(account(server.url()));
        const auto reply = client.send("PROPFIND", server.url().resolved(QUrl("/.well-known/carddav")),
                                       propfindBody({{davNs, "current-user-principal"}}), 0);
        QVERIFY2(reply.ok(), qPrintable(describe(reply.error)));
        QCOMPARE(reply.value.url, server.url());
        QCOMPARE(reply.value.status, 207);
        const auto status = parseMultistatus(reply.value.body);
        QVERIFY(status && status->responses.size() == 1);
        const auto &properties = status->responses.first().properties;
        QCOMPARE(properties.value(propName(davNs, "current-user-principal")).hrefs, QStringList{"/anna/"});
        QVERIFY(!properties.contains(propName(davNs, "resourcetype")));
    }

    void stalledServerTimesOut()
    {
        DavClient client(account(server.url()));
        client.setTimeout(1000);
        server.freeze();
        const DavError e = client.discoverBooks().error;
        server.thaw();
        QCOMPARE(e.code, DavErrorCode::Timeout);
        client.setTimeout(DavClient::defaultTimeoutMs);
        QVERIFY(client.discoverBooks().ok()); // the same client carries on once it answers
    }

    void stoppedServerIsUnreachable()
    {
        RadicaleServer gone;
        gone.addUser(user, password);
        QVERIFY(gone.start());
        const QUrl address = gone.url();
        gone.stop();
        DavClient client(account(address));
        QCOMPARE(client.discoverBooks().error.code, DavErrorCode::Unreachable);
    }
};

QTEST_GUILESS_MAIN(TestDavClient)
#include "test_davclient.moc"
