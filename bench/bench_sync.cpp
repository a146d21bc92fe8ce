// Address-book sync of 300 people against a real Radicale on this computer,
// started as the sync tests start it: the first push of 300 new entries, a
// full pull into an empty profile, a sync with nothing to do, and one with a
// few changes, and the first sync of a profile that already has the same
// people. Each iteration is one sync (setup is not timed); "requests" counts
// the HTTP requests of one sync.
#include "radicaleserver.h"
#include "syncprofile.h"

#include <QCoreApplication>
#include <QNetworkProxy>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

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
