// The list file and the date arithmetic at the list's full size: Gladwick
// reads and writes the whole file and computes every entry on each fill.

#include "core/birthdaylist.h"
#include "core/calendar.h"
#include "core/files.h"
#include "core/listmerge.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

gw::BirthdayList fullList()
{
    gw::BirthdayList list;
    for (int i = 0; i < gw::BirthdayList::capacity; ++i) {
        const std::string n = std::to_string(i);
        gw::appendEntry(list, {
                                  .name = "Person number " + n,
                                  .birthDay = std::to_string(1 + i % 31),
                                  .birthMonth = std::to_string(1 + i % 12),
                                  .birthYear = std::to_string(1940 + i % 80),
                                  .remindOn = "1",
                                  .remindArmed = i % 3 == 0 ? "0" : "1",
                                  .picturePath = "/home/user/Pictures/friends/person-" + n + ".jpg",
                                  .contactField1 = "+44 20 7946 " + std::to_string(1000 + i),
                                  .contactField2 = "person" + n + "@example.org",
                                  .contactLine1 = "12 Long Street",
                                  .contactLine2 = "Flat " + n,
                                  .contactLine3 = "Sometown",
                                  .facebookLink = "https://www.facebook.com/person" + n,
                                  .googlePlusLink = "https://plus.google.com/" + std::to_string(100000 + i),
                                  .twitterLink = "https://twitter.com/person" + n,
                                  .giftIdeas = "books, tea, a scarf in dark blue",
                              });
    }
    return list;
}

// A private folder for the file round trips, removed at the end.
struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "gladwick-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr)
            path = tmpl;
    }
    ~ScratchFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

void formatList(benchmark::State &state)
{
    const gw::BirthdayList list = fullList();
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::formatList(list));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(gw::formatList(list).size()));
}
BENCHMARK(formatList);

void parseList(benchmark::State &state)
{
    const std::string bytes = gw::formatList(fullList());
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::parseList(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(parseList);

// With the file system and the fsync of the atomic replace.
void saveList(benchmark::State &state)
{
    ScratchFolder folder;
    const gw::BirthdayList list = fullList();
    const std::string path = gw::joinPath(folder.path, "list.txt");
    for (auto _ : state) {
        if (!gw::saveList(path, list))
            state.SkipWithError("cannot write the list file");
    }
}
BENCHMARK(saveList)->Unit(benchmark::kMicrosecond);

void loadList(benchmark::State &state)
{
    ScratchFolder folder;
    const std::string path = gw::joinPath(folder.path, "list.txt");
    if (!gw::saveList(path, fullList())) {
        state.SkipWithError("cannot write the list file");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::loadList(path));
}
BENCHMARK(loadList)->Unit(benchmark::kMicrosecond);

// What every write after a change adds: the three-way merge of a full list
// with one entry changed on each side.
void mergeLists(benchmark::State &state)
{
    const gw::BirthdayList base = fullList();
    gw::BirthdayList theirs = base;
    theirs.entries[17].remindArmed = "0";
    gw::BirthdayList mine = base;
    mine.entries[300].giftIdeas = "a kite";
    const gw::EntryOrigins origins = gw::identityOrigins(base);
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::mergeLists(base, theirs, mine, origins));
}
BENCHMARK(mergeLists)->Unit(benchmark::kMicrosecond);

void birthdayStatusOfAll(benchmark::State &state)
{
    const gw::BirthdayList list = fullList();
    const gw::CalendarDate today{24, 12, 2024};
    for (auto _ : state) {
        for (const gw::BirthdayEntry &e : list.entries)
            benchmark::DoNotOptimize(gw::birthdayStatus(e.birthDay, e.birthMonth, e.birthYear, today));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * list.entryCount());
}
BENCHMARK(birthdayStatusOfAll);

} // namespace
