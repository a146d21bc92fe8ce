// The running instance's socket: one command line in, the handler's answer
// out (now or later), and what a client that breaks the rules gets.
#include "desktop/singleinstance.h"

#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// send() blocks, as in the second process it is meant for: it runs on a
// thread while this one serves.
std::optional<QByteArray> sendFromThread(const QByteArray &command, int timeoutMs = 5000)
{
    std::optional<QByteArray> answer;
    QThread *asker = QThread::create([&] { answer = gw::SingleInstance::send(command, timeoutMs); });
    asker->start();
    while (!asker->isFinished())
        QTest::qWait(5);
    delete asker;
    return answer;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nobodyAnswersWithoutAnInstance();
    void secondClaimFindsTheFirst();
    void answers_data();
    void answers();
    void overlongCommandIsDropped();
    void releaseRemovesTheSocket();
};

void TestSingleInstance::nobodyAnswersWithoutAnInstance()
{
    QVERIFY(!gw::SingleInstance::isRunning());
    QVERIFY(!gw::SingleInstance::send("raise", 500));
}

void TestSingleInstance::secondClaimFindsTheFirst()
{
    gw::SingleInstance first;
    QCOMPARE(first.claim(), gw::SingleInstance::Claim::Ours);
    QVERIFY(gw::SingleInstance::isRunning());
    gw::SingleInstance second;
    QCOMPARE(second.claim(), gw::SingleInstance::Claim::Running);
    QVERIFY(!second.holdsLock());
}

void TestSingleInstance::answers_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<bool>("later"); // the handler answers from the event loop
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no handler") << false << false << QByteArray("raise") << QByteArray("unknown\n");
    QTest::newRow("at once") << true << false << QByteArray("raise") << QByteArray("ok raise\n");
    QTest::newRow("later") << true << true << QByteArray("sync") << QByteArray("ok sync\n");
    QTest::newRow("blanks around") << true << false << QByteArray("  raise \r") << QByteArray("ok raise\n");
    // Far longer than a socket buffer: written as the client reads.
    QTest::newRow("long answer") << true << false << QByteArray("long")
                                 << QByteArray("ok ") + QByteArray(1 << 20, 'x') + '\n';
}

void TestSingleInstance::answers()
{
    QFETCH(bool, withHandler);
    QFETCH(bool, later);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expected);

    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    if (withHandler) {
        instance.setHandler([&](const QByteArray &received, const gw::SingleInstance::Reply &reply) {
            const QByteArray text = received == "long" ? expected : "ok " + received + '\n';
            if (later)
                QTimer::singleShot(50, &instance, [reply, text] { reply(text); });
            else
                reply(text);
        });
    }
    QCOMPARE(sendFromThread(command), std::optional<QByteArray>(expected));
}

// A client that sends more than a command may be without a line end is
// dropped; the instance goes on answering the next.
void TestSingleInstance::overlongCommandIsDropped()
{
    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    int handled = 0;
    instance.setHandler([&](const QByteArray &, const gw::SingleInstance::Reply &reply) {
        ++handled;
        reply("ok\n");
    });
    QCOMPARE(sendFromThread(QByteArray(8000, 'x')), std::optional<QByteArray>(QByteArray()));
    QCOMPARE(handled, 0);
    QCOMPARE(sendFromThread("raise"), std::optional<QByteArray>("ok\n"));
    QCOMPARE(handled, 1);
}

void TestSingleInstance::releaseRemovesTheSocket()
{
    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    QVERIFY(QFileInfo::exists(gw::SingleInstance::socketPath()));
    QCOMPARE(QFileInfo(gw::SingleInstance::socketPath()).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    instance.release();
    QVERIFY(!QFileInfo::exists(gw::SingleInstance::socketPath()));
    QVERIFY(!gw::SingleInstance::isRunning());
    QVERIFY(!gw::SingleInstance::send("raise", 500));
}

QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
