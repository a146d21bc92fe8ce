// The fetch and runCheck against a small HTTP server inside the test.

#include "httptestserver.h"

#include "revscout/httpfetch.h"
#include "revscout/versioncheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

using gw::Loaded;
using namespace gw::revscout;

namespace {

const QByteArray oneMiB(1024 * 1024, 'x');

QByteArray chunked(const QList<QByteArray> &chunks)
{
    QByteArray reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const QByteArray &chunk : chunks)
        reply += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return reply + "0\r\n\r\n";
}

QByteArray closeDelimited(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\n\r\n" + body;
}

QStringList temporaryFiles()
{
    return QDir(QString::fromLocal8Bit(temporaryFolder().c_str()))
        .entryList(QDir::Files | QDir::NoDotAndDotDot);
}

qint64 bytesOf(const gw::Loaded<FetchedFile> &file)
{
    return file ? file->bytes : 0;
}

struct Recorder : CheckReporter {
    QList<QPair<int, int>> steps;
    QList<int> stops;
    void showStep(int phase, int percent) override { steps << qMakePair(phase, percent); }
    void showStop(int code) override { stops << code; }
};

} // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(temporaryFiles().isEmpty()); }
    void cleanup()
    {
        // Nothing fetched outlives the fetch or the check.
        QCOMPARE(temporaryFiles(), QStringList());
    }

    void addressParts_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("hostHeader");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("filePart");
        QTest::newRow("port 80 not named")
            << QByteArray("http://example.org:80/a/v.txt") << true << false << QByteArray("example.org")
            << QByteArray("a/v.txt") << QByteArray("v.txt");
        QTest::newRow("other port named")
            << QByteArray("http://example.org:8080/v.txt?x=1") << true << false
            << QByteArray("example.org:8080") << QByteArray("v.txt?x=1") << QByteArray("v.txt?x=1");
        QTest::newRow("https") << QByteArray("HTTPS://example.org/v.txt") << true << true
                               << QByteArray("example.org") << QByteArray("v.txt") << QByteArray("v.txt");
        QTest::newRow("unknown scheme is plain http")
            << QByteArray("ftp://example.org/v.txt") << true << false << QByteArray("example.org")
            << QByteArray("v.txt") << QByteArray("v.txt");
        QTest::newRow("no path") << QByteArray("http://example.org") << true << false
                                 << QByteArray("example.org") << QByteArray() << QByteArray("example.org");
        QTest::newRow("ends in slash") << QByteArray("http://example.org/dir/") << true << false
                                       << QByteArray("example.org") << QByteArray("dir/") << QByteArray();
        QTest::newRow("quotes") << QByteArray("\"http://example.org/v.txt\" x") << true << false
                                << QByteArray("example.org") << QByteArray("v.txt\" x")
                                << QByteArray("v.txt");
        QTest::newRow("backslash") << QByteArray("http://example.org/a\\b.txt") << true << false
                                   << QByteArray("example.org") << QByteArray("a\\b.txt")
                                   << QByteArray("b.txt");
        QTest::newRow("user before the host")
            << QByteArray("http://me@example.org:8080/v.txt") << true << false
            << QByteArray("me@example.org:8080") << QByteArray("v.txt") << QByteArray("v.txt");
        QTest::newRow("blank, hash and UTF-8 kept")
            << QByteArray("http://example.org/a b/\xc3\xa9#x.txt") << true << false
            << QByteArray("example.org") << QByteArray("a b/\xc3\xa9#x.txt") << QByteArray("\xc3\xa9#x.txt");
        QTest::newRow("bad port") << QByteArray("http://example.org:99999/v.txt") << false << false
                                  << QByteArray() << QByteArray() << QByteArray("v.txt");
        QTest::newRow("no host") << QByteArray("http:///v.txt") << false << false << QByteArray()
                                 << QByteArray() << QByteArray("v.txt");
        QTest::newRow("empty") << QByteArray() << false << false << QByteArray() << QByteArray()
                               << QByteArray();
    }
    void addressParts()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, valid);
        const std::optional<HttpAddress> parsed = parseHttpAddress(address.toStdString());
        QCOMPARE(parsed.has_value(), valid);
        QTEST(QByteArray::fromStdString(addressFilePart(address.toStdString())), "filePart");
        if (!valid)
            return;
        QTEST(parsed->tls, "tls");
        QTEST(QByteArray::fromStdString(parsed->hostHeader()), "hostHeader");
        QTEST(QByteArray::fromStdString(parsed->path), "path");
    }

    void requestBytes()
    {
        HttpTestServer server;
        server.setReply("/dir/../version.txt?lang=en", HttpTestServer::ok("103"));
        const Loaded<FetchedFile> file =
            fetchToTemporaryFile(server.address("/dir/../version.txt?lang=en").toStdString(), FetchOptions{});
        QCOMPARE(bytesOf(file), 3);
        removeFetchedFile(*file);
        QCOMPARE(server.requests(), QList<QByteArray>{"GET /dir/../version.txt?lang=en HTTP/1.1\r\n"
                                                      "Accept: */*\r\n"
                                                      "Host: 127.0.0.1:" +
                                                      QByteArray::number(server.port()) +
                                                      "\r\n"
                                                      "Connection: close\r\n\r\n"});
    }

    // The request line carries the path's bytes exactly as written; a "user@"
    // before the host is part of the Host line and never becomes credentials.
    void requestTargetAsWritten_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("user");
        QTest::newRow("blank") << QByteArray("/my version.txt") << QByteArray();
        QTest::newRow("hash") << QByteArray("/version.txt#latest") << QByteArray();
        QTest::newRow("UTF-8") << QByteArray("/versi\xc3\xb3n.txt") << QByteArray();
        QTest::newRow("percent as written") << QByteArray("/a%20b.txt") << QByteArray();
        QTest::newRow("user before the host") << QByteArray("/version.txt") << QByteArray("me");
    }
    void requestTargetAsWritten()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, user);
        HttpTestServer server;
        server.setReply(path, HttpTestServer::ok("103"));
        const QByteArray authority =
            (user.isEmpty() ? QByteArray() : user + "@") + "127.0.0.1:" + QByteArray::number(server.port());
        const Loaded<FetchedFile> file =
            fetchToTemporaryFile(QByteArray("http://" + authority + path).toStdString(), {});
        if (file)
            removeFetchedFile(*file);
        QCOMPARE(server.requests(), QList<QByteArray>{"GET " + path +
                                                      " HTTP/1.1\r\n"
                                                      "Accept: */*\r\n"
                                                      "Host: " +
                                                      authority +
                                                      "\r\n"
                                                      "Connection: close\r\n\r\n"});
        // The test server reads the target up to the first blank.
        QCOMPARE(bytesOf(file), path.contains(' ') ? 0 : 3);
    }

    // Through a proxy the request keeps its absolute target.
    void proxyGetsAbsoluteTarget()
    {
        HttpTestServer proxy;
        proxy.setReply("http://version.example/v.txt", HttpTestServer::ok("103"));
        const QByteArray before = qgetenv("no_proxy");
        qunsetenv("no_proxy");
        qputenv("http_proxy", proxy.base());
        const Loaded<FetchedFile> file = fetchToTemporaryFile("http://version.example/v.txt", {});
        qputenv("http_proxy", "");
        qputenv("no_proxy", before);
        if (file)
            removeFetchedFile(*file);
        QCOMPARE(proxy.requests().size(), 1);
        QCOMPARE(bytesOf(file), 3);
        QVERIFY2(proxy.requests()[0].startsWith("GET http://version.example/v.txt HTTP/1.1\r\n"),
                 proxy.requests()[0].constData());
    }

    void proxyFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("applies");
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray("http://a.example/v") << false;
        QTest::newRow("http_proxy") << QByteArray("http_proxy") << QByteArray()
                                    << QByteArray("http://a.example/v") << true;
        QTest::newRow("HTTP_PROXY is not read")
            << QByteArray("HTTP_PROXY") << QByteArray() << QByteArray("http://a.example/v") << false;
        QTest::newRow("https_proxy not for http")
            << QByteArray("https_proxy") << QByteArray() << QByteArray("http://a.example/v") << false;
        QTest::newRow("HTTPS_PROXY for https")
            << QByteArray("HTTPS_PROXY") << QByteArray() << QByteArray("https://a.example/v") << true;
        QTest::newRow("all_proxy") << QByteArray("all_proxy") << QByteArray()
                                   << QByteArray("https://a.example/v") << true;
        QTest::newRow("no_proxy star")
            << QByteArray("all_proxy") << QByteArray("*") << QByteArray("http://a.example/v") << false;
        QTest::newRow("no_proxy domain") << QByteArray("all_proxy") << QByteArray("x.org, .example")
                                         << QByteArray("http://a.example/v") << false;
        QTest::newRow("no_proxy other domain")
            << QByteArray("all_proxy") << QByteArray("ample") << QByteArray("http://a.example/v") << true;
    }
    void proxyFromEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, noProxy);
        QFETCH(QByteArray, address);
        const char *names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "HTTP_PROXY",
                               "all_proxy",  "ALL_PROXY",   "no_proxy",    "NO_PROXY"};
        QMap<QByteArray, QByteArray> saved;
        for (const char *name : names) {
            saved[name] = qgetenv(name);
            qunsetenv(name);
        }
        if (!variable.isEmpty())
            qputenv(variable.constData(), "http://proxy.example:3128");
        if (!noProxy.isEmpty())
            qputenv("no_proxy", noProxy);
        const bool applies = proxyApplies(*parseHttpAddress(address.toStdString()));
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            qputenv(it.key().constData(), it.value());
        QTEST(applies, "applies");
    }

    // One byte every 0.2 s resets every silence timer; the deadline still ends the fetch.
    void drippingServerMeetsTheDeadline()
    {
        HttpTestServer server;
        HttpTestServer::Reply drip{HttpTestServer::ok(QByteArray(1000, 'x')), false,
                                   std::chrono::milliseconds(200)};
        server.setReply("/version.txt", drip);
        FetchOptions options;
        options.timeout = std::chrono::milliseconds(1000);
        options.deadline = std::chrono::milliseconds(2000);
        QElapsedTimer clock;
        clock.start();
        const Loaded<FetchedFile> file =
            fetchToTemporaryFile(server.address("/version.txt").toStdString(), options);
        QVERIFY(!file);
        QVERIFY2(clock.elapsed() >= 1900 && clock.elapsed() < 4000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QByteArray(fetchInProgressPath()), QByteArray());
    }

    void cancelledFromAnotherThread()
    {
        HttpTestServer server;
        server.setReply("/version.txt", HttpTestServer::Reply{QByteArray(), true});
        std::atomic<bool> cancel{false};
        FetchOptions options;
        options.cancel = &cancel;
        QElapsedTimer clock;
        clock.start();
        std::thread stopper([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel = true;
        });
        const Loaded<FetchedFile> file =
            fetchToTemporaryFile(server.address("/version.txt").toStdString(), options);
        stopper.join();
        QVERIFY(!file);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("body"); // empty: the fetch fails
        QTest::newRow("200 with Content-Length") << HttpTestServer::ok("103\r\nx") << QByteArray("103\r\nx");
        QTest::newRow("header names in any case")
            << QByteArray("HTTP/1.1 200 OK\r\ncontent-LENGTH: 3\r\n\r\n103 and more") << QByteArray("103");
        QTest::newRow("chunked") << chunked({"10", "3\r\n", "NONE"}) << QByteArray("103\r\nNONE");
        QTest::newRow("close-delimited") << closeDelimited("103\r\nNONE") << QByteArray("103\r\nNONE");
        QTest::newRow("302 stored, not followed")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: /elsewhere.txt\r\nContent-Length: 5\r\n\r\nmoved")
            << QByteArray("moved");
        QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\n103")
                             << QByteArray();
        QTest::newRow("301 refused") << QByteArray("HTTP/1.1 301 Moved\r\nContent-Length: 3\r\n\r\n103")
                                     << QByteArray();
        QTest::newRow("empty body") << HttpTestServer::ok("") << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("hello") << QByteArray();
        QTest::newRow("1 MiB is the most") << HttpTestServer::ok(oneMiB) << oneMiB;
        QTest::newRow("1 MiB + 1 with length") << HttpTestServer::ok(oneMiB + "y") << QByteArray();
        QTest::newRow("1 MiB + 1 chunked") << chunked({oneMiB, "y"}) << QByteArray();
        QTest::newRow("1 MiB + 1 close-delimited") << closeDelimited(oneMiB + "y") << QByteArray();
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, body);
        HttpTestServer server;
        server.setReply("/version.txt", reply);
        server.setReply("/elsewhere.txt", HttpTestServer::ok("followed"));
        const Loaded<FetchedFile> file =
            fetchToTemporaryFile(server.address("/version.txt").toStdString(), FetchOptions{});
        QCOMPARE(bytesOf(file), body.size());
        QCOMPARE(server.requests().size(), 1);
        if (body.isEmpty()) {
            QVERIFY(!file);
            return;
        }
        const QString path = QString::fromStdString(file->path.string());
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QFileInfo(QString::fromStdString(temporaryFolder().string())).absoluteFilePath());
        QVERIFY2(QFileInfo(path).fileName().contains(u"version.txt"), qPrintable(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), body);
        QCOMPARE(f.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFile::Permissions());
        f.remove();
    }

    // An https address is never fetched as plain HTTP: the server sees a TLS
    // handshake, not a request, and the fetch fails.
    void httpsUsesTls()
    {
        HttpTestServer server;
        server.setReply("/version.txt", HttpTestServer::ok("103"));
        const Loaded<FetchedFile> file = fetchToTemporaryFile(
            "https://127.0.0.1:" + std::to_string(server.port()) + "/version.txt", FetchOptions{});
        QVERIFY(!file);
        QCOMPARE(file.status.code, gw::StatusCode::Failed);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!server.requests().first().startsWith("GET"));
        QCOMPARE(server.requests().first().at(0), char(0x16)); // TLS handshake record
    }

    void noServer()
    {
        quint16 closedPort;
        {
            HttpTestServer server;
            closedPort = server.port();
        }
        const Loaded<FetchedFile> file = fetchToTemporaryFile(
            "http://127.0.0.1:" + std::to_string(closedPort) + "/version.txt", FetchOptions{});
        QVERIFY(!file);
        QCOMPARE(file.status.code, gw::StatusCode::Failed);
    }

    // The server sends these bytes, then keeps the connection open and silent.
    void silentServer_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("body"); // empty: the fetch fails
        QTest::newRow("no reply at all") << QByteArray() << QByteArray();
        QTest::newRow("stops in the body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n103") << QByteArray();
        QTest::newRow("stops in a chunk")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n103") << QByteArray();
        QTest::newRow("body without length ends in silence")
            << closeDelimited("103\r\nNONE") << QByteArray("103\r\nNONE");
        QTest::newRow("silence without any body") << closeDelimited("") << QByteArray();
    }
    void silentServer()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, body);
        HttpTestServer server;
        server.setReply("/version.txt", HttpTestServer::Reply{before, true});
        FetchOptions options;
        options.timeout = std::chrono::milliseconds(300);
        QElapsedTimer clock;
        clock.start();
        const Loaded<FetchedFile> file =
            fetchToTemporaryFile(server.address("/version.txt").toStdString(), options);
        // Ended by the fetch itself, well before the server's 8 s hold.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(bytesOf(file), body.size());
        if (body.isEmpty())
            return;
        QFile f(QString::fromStdString(file->path.string()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), body);
        f.remove();
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("installed");
        QTest::addColumn<QByteArray>("versionFile"); // reply body for /version.txt; empty for 404
        QTest::addColumn<int>("stopCode");           // -1: a newer version was found
        QTest::addColumn<QList<int>>("phases");
        QTest::addColumn<QList<QByteArray>>("changes");
        QTest::addColumn<int>("requests");
        const QList<int> toPhase3{0, 1, 2, 3};
        const QList<int> toPhase4{0, 1, 2, 3, 4};
        const QList<int> all{0, 1, 2, 3, 4, 5, 6};
        auto stopAt3 = [&](const char *name, const QByteArray &version) {
            QTest::newRow(name) << QByteArray("102") << QByteArray(version + "\r\nhttp://dl/\r\nNONE") << 3
                                << toPhase3 << QList<QByteArray>() << 1;
        };
        stopAt3("1000", "1000");
        stopAt3("0", "0");
        stopAt3("-5", "-5");
        stopAt3("abc", "abc");
        stopAt3("byte-order mark", "\xEF\xBB\xBF"
                                   "103");
        QTest::newRow("12a accepted as 12") << QByteArray("011") << QByteArray("12a\r\nhttp://dl/\r\nNONE")
                                            << -1 << toPhase4 << QList<QByteArray>() << 1;
        QTest::newRow("102 over 102") << QByteArray("102") << QByteArray("102\r\nhttp://dl/\r\nNONE") << 4
                                      << toPhase4 << QList<QByteArray>() << 1;
        QTest::newRow("099 under 102") << QByteArray("102") << QByteArray("099\r\nhttp://dl/\r\nNONE") << 4
                                       << toPhase4 << QList<QByteArray>() << 1;
        QTest::newRow("missing installed version")
            << QByteArray("") << QByteArray("001\r\nhttp://dl/\r\nNONE") << -1 << toPhase4
            << QList<QByteArray>() << 1;
        QTest::newRow("newer, no change list") << QByteArray("102") << QByteArray("103\r\nhttp://dl/\r\nNONE")
                                               << -1 << toPhase4 << QList<QByteArray>() << 1;
        QTest::newRow("two-line version file") << QByteArray("102") << QByteArray("103\r\nhttp://dl/") << 5
                                               << QList<int>{0, 1, 2, 3, 4, 5} << QList<QByteArray>() << 1;
        QTest::newRow("change list of three lines")
            << QByteArray("102") << QByteArray("103\r\nhttp://dl/\r\n@/changes.txt\r\nspare") << -1 << all
            << QList<QByteArray>{"- faster start", "", "- German texts"} << 2;
        QTest::newRow("change list missing")
            << QByteArray("102") << QByteArray("103\r\nhttp://dl/\r\n@/missing.txt") << 5
            << QList<int>{0, 1, 2, 3, 4, 5} << QList<QByteArray>() << 2;
        QTest::newRow("version file missing")
            << QByteArray("102") << QByteArray() << 1 << QList<int>{0, 1} << QList<QByteArray>() << 1;
    }
    void check()
    {
        QFETCH(QByteArray, installed);
        QFETCH(QByteArray, versionFile);
        QFETCH(int, stopCode);
        QFETCH(QList<int>, phases);
        QFETCH(QList<QByteArray>, changes);

        HttpTestServer server;
        if (!versionFile.isEmpty())
            server.setReply("/version.txt", HttpTestServer::ok(versionFile.replace("@", server.base())));
        server.setReply("/changes.txt", HttpTestServer::ok("- faster start\r\n\r\n- German texts\r\n"));

        CheckerSession session;
        session.pacing = Pacing::none();
        session.local[local::installedVersion] = installed.toStdString();
        session.local[local::versionFileAddress] = server.address("/version.txt").toStdString();
        Recorder recorder;
        const bool found = runCheck(session, recorder);

        QCOMPARE(found, stopCode < 0);
        QCOMPARE(recorder.stops, stopCode < 0 ? QList<int>() : QList<int>{stopCode});
        QList<int> seen;
        for (const auto &step : recorder.steps)
            seen << step.first;
        QCOMPARE(seen, phases);
        const int percents[] = {0, 20, 40, 60, 80, 90, 95};
        for (const auto &step : recorder.steps)
            QCOMPARE(step.second, percents[step.first]);
        QList<QByteArray> got;
        for (std::size_t i = 0; i < session.changes.linesRead; ++i)
            got << QByteArray::fromStdString(session.changes[i]);
        QCOMPARE(got, changes);
        QTEST(int(server.requests().size()), "requests");
    }

    // A fetched file that cannot be read: stop code 2 for the version file, 6 for
    // the change list; the file is removed either way.
    void fetchedFileUnreadable_data()
    {
        QTest::addColumn<QByteArray>("failing"); // the file part whose read fails
        QTest::addColumn<int>("stopCode");
        QTest::newRow("version file") << QByteArray("version.txt") << int(stopVersionRead);
        QTest::newRow("change list") << QByteArray("changes.txt") << int(stopChangeListRead);
    }
    void fetchedFileUnreadable()
    {
        QFETCH(QByteArray, failing);
        QFETCH(int, stopCode);
        HttpTestServer server;
        server.setReply("/version.txt",
                        HttpTestServer::ok("103\r\nhttp://dl/\r\n" + server.address("/changes.txt")));
        server.setReply("/changes.txt", HttpTestServer::ok("- faster"));
        CheckerSession session;
        session.pacing = Pacing::none();
        session.local[local::installedVersion] = "102";
        session.local[local::versionFileAddress] = server.address("/version.txt").toStdString();
        QStringList read;
        session.readFetched = [&](const std::filesystem::path &path) -> Loaded<std::string> {
            const QString name = QString::fromStdString(path.filename().string());
            read << name;
            if (name.contains(QString::fromLatin1(failing)))
                return gw::Status{gw::StatusCode::CannotOpen, path.string()};
            return gw::readFileBytes(path);
        };
        Recorder recorder;
        QVERIFY(!runCheck(session, recorder));
        QCOMPARE(recorder.stops, QList<int>{stopCode});
        QCOMPARE(read.size(), stopCode == stopVersionRead ? 1 : 2);
        QCOMPARE(recorder.steps.last().first, stopCode);
    }

    void addressEndingInSlash()
    {
        HttpTestServer server;
        CheckerSession session;
        session.pacing = Pacing::none();
        session.local[local::versionFileAddress] = server.address("/dir/").toStdString();
        Recorder recorder;
        QVERIFY(!runCheck(session, recorder));
        QCOMPARE(recorder.stops, QList<int>{stopVersionFetch});
        QVERIFY(server.requests().isEmpty());
    }

    void silentServerEndsTheCheck()
    {
        HttpTestServer server;
        server.setReply("/version.txt", HttpTestServer::Reply{QByteArray(), true});
        CheckerSession session;
        session.pacing = Pacing::none();
        session.fetch.timeout = std::chrono::milliseconds(300);
        session.local[local::versionFileAddress] = server.address("/version.txt").toStdString();
        Recorder recorder;
        QVERIFY(!runCheck(session, recorder));
        QCOMPARE(recorder.stops, QList<int>{stopVersionFetch});
    }

    void changeListCappedAt501Lines()
    {
        HttpTestServer server;
        QByteArray many;
        for (int i = 0; i < 600; ++i)
            many += "line " + QByteArray::number(i) + "\r\n";
        server.setReply("/version.txt",
                        HttpTestServer::ok("103\r\nhttp://dl/\r\n" + server.address("/c.txt")));
        server.setReply("/c.txt", HttpTestServer::ok(many));
        CheckerSession session;
        session.pacing = Pacing::none();
        session.local[local::installedVersion] = "102";
        session.local[local::versionFileAddress] = server.address("/version.txt").toStdString();
        Recorder recorder;
        QVERIFY(runCheck(session, recorder));
        QCOMPARE(session.changes.linesRead, std::size_t(501));
        QCOMPARE(session.changes[500], std::string("line 500"));
    }

    void pauses()
    {
        CheckerSession session;
        QCOMPARE(stepPauseDuration(session), std::chrono::milliseconds(250));
        session.mode = CheckerMode::Automatic;
        QCOMPARE(stepPauseDuration(session), std::chrono::milliseconds(150));
        session.pacing = Pacing::none();
        QCOMPARE(stepPauseDuration(session), std::chrono::milliseconds(0));
    }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "test_versioncheck.moc"
