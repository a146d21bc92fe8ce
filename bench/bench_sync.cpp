// Address-book sync of 300 people against a real Radicale on this computer,
// started as the sync tests start it: the first push of 300 new entries, a
// full pull into an empty profile, a sync with nothing to do, and one with a
// few changes, and the first sync of a profile that already has the same
// people. Each iteration is one sync (setup is not timed); "requests" counts
// the HTTP requests of one sync. peakMemory runs the staged gladwick-sync
// against scripted servers (tests/sync/servers/hostile.py) and counts its
// peak memory ("peakMiB", the most any of its runs held).
#include "desktop/appconfig.h"
#include "radicaleserver.h"
#include "scriptserver.h"
#include "syncprofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace gw;
using namespace gw::sync;

namespace {

constexpr int people = 300;
const QString user = QStringLiteral("anna");
const QString password = QStringLiteral("secret");

RadicaleServer *server = nullptr;

QUrl newBook()
{
    static int books = 0;
    const QString segment = QStringLiteral("book%1").arg(++books);
    if (!server->makeBook(user, password, segment, segment))
        return {};
    return server->url().resolved(QUrl(QStringLiteral("/%1/%2/").arg(user, segment)));
}

std::unique_ptr<SyncProfile> newProfile(const QUrl &book)
{
    return std::make_unique<SyncProfile>(server->url(), book, user, password);
}

// One sync, its requests counted into the benchmark's "requests" (per sync).
SyncOutcome countedSync(benchmark::State &state, const SyncProfile &profile)
{
    int requests = 0;
    SyncProfile::SyncOptions options;
    options.beforeSend = [&](const QByteArray &, const QUrl &) { ++requests; };
    SyncOutcome outcome = profile.sync(options);
    benchmark::Counter &counter = state.counters["requests"];
    counter.value += requests;
    counter.flags = benchmark::Counter::kAvgIterations;
    return outcome;
}

bool synced(benchmark::State &state, const SyncOutcome &outcome)
{
    if (outcome.status == SyncOutcome::Status::Done && !outcome.error)
        return true;
    state.SkipWithError(qPrintable(describe(outcome.error)));
    return false;
}

// A book that already holds the 300 people, pushed by a profile of its own.
QUrl filledBook(benchmark::State &state)
{
    const QUrl book = newBook();
    const auto writer = newProfile(book);
    if (book.isEmpty() || !writer->setList(manyPeople(people)) || !synced(state, writer->sync()))
        return {};
    return book;
}

void firstPush(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto profile = newProfile(newBook());
        profile->setList(manyPeople(people));
        state.ResumeTiming();
        if (!synced(state, countedSync(state, *profile)))
            break;
    }
}
BENCHMARK(firstPush)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A new profile meets the filled book: empty, it pulls all 300; holding the
// same people already, it pairs them and moves no card.
void firstSync(benchmark::State &state, bool samePeopleHere)
{
    const QUrl book = filledBook(state);
    for (auto _ : state) {
        state.PauseTiming();
        const auto profile = newProfile(book);
        if (samePeopleHere)
            profile->setList(manyPeople(people));
        state.ResumeTiming();
        const SyncOutcome outcome = countedSync(state, *profile);
        if (!synced(state, outcome))
            break;
        const int moved = outcome.counts.pulledNew + outcome.pushedNew + outcome.pushedChanged;
        if (moved != (samePeopleHere ? 0 : people)) {
            state.SkipWithError(samePeopleHere ? "the people were not paired" : "not every card was pulled");
            break;
        }
    }
}
BENCHMARK_CAPTURE(firstSync, pullAll, false)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK_CAPTURE(firstSync, pairAll, true)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void noChange(benchmark::State &state)
{
    const QUrl book = filledBook(state);
    const auto profile = newProfile(book);
    if (!synced(state, profile->sync()))
        return;
    for (auto _ : state)
        if (!synced(state, countedSync(state, *profile)))
            break;
}
BENCHMARK(noChange)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Five entries changed here, one added and one deleted in Gladwick, then a sync.
void fewChanges(benchmark::State &state)
{
    const QUrl book = filledBook(state);
    const auto profile = newProfile(book);
    if (!synced(state, profile->sync()))
        return;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        BirthdayList list = profile->list();
        for (int i = 0; i < 5; ++i) {
            const int at = (round * 7 + i * 31) % (list.entryCount() - 1);
            BirthdayEntry e = list.entries[static_cast<std::size_t>(at)];
            e.giftIdeas = "Round " + std::to_string(round);
            profile->edit(at, e);
        }
        profile->remove(round % 50);
        list = profile->list();
        BirthdayEntry added = manyPeople(1).entries[0];
        added.name = "Added " + std::to_string(round);
        list.entries.push_back(added);
        profile->setList(list);
        state.ResumeTiming();
        if (!synced(state, countedSync(state, *profile)))
            break;
    }
}
BENCHMARK(fewChanges)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// One gladwick-sync run with HOME in `home`: its peak resident memory in KiB, or -1.
long peakOfOneSync(const QString &home, const QString &passwordFile)
{
    const QByteArray program = QByteArray(GLADWICK_STAGE_DIR) + "/data/gladwick-sync";
    std::vector<QByteArray> arguments{program, "--sync", "--password-file", QFile::encodeName(passwordFile)};
    std::vector<QByteArray> environment;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("HOME=") && !entry.startsWith("XDG_") &&
            !entry.startsWith("DBUS_SESSION_BUS_ADDRESS="))
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + QFile::encodeName(home));
    environment.push_back("XDG_CONFIG_HOME=" + QFile::encodeName(home) + "/.config");
    std::vector<char *> argv, envp;
    for (QByteArray &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    // The child's own peak (VmHWM of its memory after the exec; the rusage of a
    // spawned child would count this process's too), read until it ends.
    long peak = 0;
    const QByteArray status = "/proc/" + QByteArray::number(pid) + "/status";
    for (;;) {
        QFile file(QString::fromLatin1(status));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peak = std::max(peak, line.mid(6).trimmed().split(' ').first().toLong());
        }
        int exitStatus = 0;
        const pid_t ended = ::waitpid(pid, &exitStatus, WNOHANG);
        if (ended == pid)
            return peak;
        if (ended < 0)
            return -1;
        ::usleep(2000);
    }
}

// A profile of anna's set up for the script's book, its list empty.
bool setUpHome(const QTemporaryDir &home, const ScriptServer &script, QString *passwordFile)
{
    const QString settings = home.filePath(".config/Corvane/Gladwick/v.1.3");
    const QString documents = home.filePath("Documents/Corvane/Gladwick/v.1.3");
    if (!QDir().mkpath(settings) || !QDir().mkpath(documents))
        return false;
    AppConfig config(settings + "/gladwick.conf");
    *passwordFile = home.filePath("password");
    QFile file(*passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write("secret\n") < 0)
        return false;
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return config.setSyncUrl(script.url().toString()) && config.setSyncUser("anna") &&
           config.setSyncBook(script.url(0, "/anna/book/").toString()) &&
           saveList(QString(documents + "/list.txt").toStdString(), {});
}

void peakMemory(benchmark::State &state, const char *name, int cards, int bytes)
{
    ScriptServer script("hostile.py", {name, QString::number(cards), QString::number(bytes)});
    QTemporaryDir home;
    QString passwordFile;
    if (!script.running() || !setUpHome(home, script, &passwordFile)) {
        state.SkipWithError("the server or the profile cannot be set up");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        // A new profile each time: every run pulls the whole book.
        QFile::remove(home.filePath(".config/Corvane/Gladwick/v.1.3/sync-state.txt"));
        saveList(home.filePath("Documents/Corvane/Gladwick/v.1.3/list.txt").toStdString(), {});
        const long kib = peakOfOneSync(home.path(), passwordFile);
        if (kib < 0) {
            state.SkipWithError("gladwick-sync does not start");
            break;
        }
        peak = std::max(peak, kib);
    }
    state.counters["peakMiB"] = double(peak) / 1024.0;
}
// The largest answer within the limit: 100 cards of 200 KB in one multiget.
BENCHMARK_CAPTURE(peakMemory, answerAtTheLimit, "plain", 100, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// 300 cards of 50 KB listed, and each multiget answered with all of them.
BENCHMARK_CAPTURE(peakMemory, wholeBookInEveryAnswer, "every-card", 300, 50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(peakMemory, endlessAnswer, "endless", 0, 0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(peakMemory, nestedPastAnyDepth, "deep", 0, 0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(peakMemory, declaredEntities, "entities", 100, 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    benchmark::Initialize(&argc, argv);
    RadicaleServer radicale;
    radicale.addUser(user, password);
    if (!radicale.start()) {
        std::fprintf(stderr, "Radicale does not start:\n%s\n", qPrintable(radicale.log()));
        return 1;
    }
    server = &radicale;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
