// The running instance's socket: one command line in, the handler's answer
// out (now or later), and what a client that breaks the rules gets.
#include "desktop/singleinstance.h"

#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QDir>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

bool connectToInstance(int fd)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(gw::SingleInstance::socketPath());
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

// A client that connects and then says nothing; -1 when the queue is full.
int idleClient()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (!connectToInstance(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    void otherUsersAreNotAnswered();
    void releaseRemovesTheSocket();
    void idleClientsAreHeldFewAndBriefly();
    void acceptWithoutDescriptorsDoesNotSpin();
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

// A process of another user that reaches the socket (here the folders are
// opened to everyone) gets no command through: the peer's user is checked.
void TestSingleInstance::otherUsersAreNotAnswered()
{
    if (::geteuid() != 0)
        QSKIP("becoming another user needs root");
    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    int handled = 0;
    instance.setHandler([&](const QByteArray &, const gw::SingleInstance::Reply &reply) {
        ++handled;
        reply("ok\n");
    });
    const QByteArray socket = QFile::encodeName(gw::SingleInstance::socketPath());
    const QByteArray folder = QFile::encodeName(QFileInfo(gw::SingleInstance::socketPath()).path());
    struct stat folderWas {};
    QVERIFY(::stat(folder.constData(), &folderWas) == 0);
    QVERIFY(::chmod(folder.constData(), 0777) == 0);
    QVERIFY(::chmod(socket.constData(), 0777) == 0);

    const QByteArray name = QFile::encodeName(QFileInfo(gw::SingleInstance::socketPath()).fileName());
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // From inside the folder: the folders above it stay closed to that user.
        if (::chdir(folder.constData()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            ::_exit(3);
        const timeval wait{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (::write(fd, "raise\n", 6) != 6)
            ::_exit(4);
        char answer[16] = {};
        const ssize_t n = ::read(fd, answer, sizeof answer - 1);
        ::_exit(n > 0 && std::strncmp(answer, "ok", 2) == 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
        QTest::qWait(10);
    ::chmod(folder.constData(), folderWas.st_mode & 07777);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(handled, 0);
    // This user's own commands still come through.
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

// Many clients that connect and say nothing: a few are held at once, each for
// a second, and a real command still gets its answer.
void TestSingleInstance::idleClientsAreHeldFewAndBriefly()
{
    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    instance.setHandler([](const QByteArray &, const gw::SingleInstance::Reply &reply) { reply("ok\n"); });
    const int before = openDescriptors();
    std::vector<int> clients;
    for (int i = 0; i < 200; ++i) {
        if (const int fd = idleClient(); fd >= 0)
            clients.push_back(fd);
        QCoreApplication::processEvents();
    }
    QTest::qWait(200);
    const int held = openDescriptors() - before - int(clients.size());
    QVERIFY2(held <= 16, qPrintable(QString::number(held)));
    QCOMPARE(sendFromThread("raise"), std::optional<QByteArray>("ok\n"));
    // Those held first are closed by now: they read the end.
    QTest::qWait(1500);
    int closed = 0;
    for (const int fd : clients) {
        char byte = 0;
        if (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0)
            ++closed;
        ::close(fd);
    }
    QVERIFY2(closed >= 16, qPrintable(QString::number(closed)));
}

// Out of descriptors, a queued connection cannot be taken: the instance waits
// rather than trying again and again.
void TestSingleInstance::acceptWithoutDescriptorsDoesNotSpin()
{
    gw::SingleInstance instance;
    QCOMPARE(instance.claim(), gw::SingleInstance::Claim::Ours);
    rlimit old{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &old) == 0);
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    rlimit none = old;
    none.rlim_cur = rlim_t(openDescriptors() + 8);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &none) == 0);
    std::vector<int> filler; // every free number taken
    for (int fd = ::dup(client); fd >= 0; fd = ::dup(client))
        filler.push_back(fd);
    const bool connected = connectToInstance(client);
    const double start = cpuSeconds();
    QTest::qWait(1000);
    const double used = cpuSeconds() - start;
    for (const int fd : filler)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    ::close(client);
    QVERIFY(connected);
    QVERIFY2(used < 0.3, qPrintable(QString::number(used)));
}

QTEST_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
