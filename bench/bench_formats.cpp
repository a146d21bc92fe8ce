// vCard import and iCalendar export at the list's full size (500).
#include "formats/contactmapping.h"
#include "formats/icalexport.h"
#include "formats/vcard.h"

#include <benchmark/benchmark.h>

namespace {

// 500 cards as a phone exports them: folded notes, groups, escapes, an address.
std::string addressBook()
{
    std::string file;
    for (int i = 0; i < gw::BirthdayList::capacity; ++i) {
        const std::string n = std::to_string(i);
        file += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Example//Phone//EN\r\n";
        file += "N:Person" + n + ";Anna;;;\r\nFN:Anna Person" + n + "\r\n";
        file += "BDAY:19" + std::to_string(50 + i % 50) + "-" + (i % 12 < 9 ? "0" : "") +
                std::to_string(i % 12 + 1) + "-1" + std::to_string(i % 9 + 1) + "\r\n";
        file += "item1.TEL;TYPE=CELL:+49 170 " + n + "\r\nitem1.X-ABLabel:mobile\r\n";
        file += "EMAIL;TYPE=INTERNET:anna" + n + "@example.org\r\n";
        file += "ADR;TYPE=HOME:;;Hauptstraße " + n + ";Berlin;;10115;Germany\r\n";
        file +=
            "NOTE:Met at the conference\\, 2019\\nLikes tea and long walks along the river in the early\r\n"
            " morning\\; a second folded line follows here\r\n";
        file += "URL:https://www.facebook.com/person" + n + "\r\nEND:VCARD\r\n";
    }
    return file;
}

void importAddressBook(benchmark::State &state)
{
    const std::string file = addressBook();
    const gw::BirthdayList list;
    for (auto _ : state) {
        const gw::vcard::ParseResult parsed = gw::vcard::parse(file);
        gw::vcard::ImportPlan plan = gw::vcard::planImport(parsed, list, {24, 12, 2026});
        gw::BirthdayList result = list;
        for (int row : gw::vcard::rowsToImport(plan, std::vector<bool>(plan.rows.size(), true), 500))
            gw::appendEntry(result, plan.rows[static_cast<std::size_t>(row)].entry);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(importAddressBook)->Unit(benchmark::kMillisecond);

void exportCalendar(benchmark::State &state)
{
    gw::BirthdayList list;
    for (int i = 0; i < gw::BirthdayList::capacity; ++i) {
        gw::BirthdayEntry e;
        e.name = "Anna Person" + std::to_string(i);
        e.birthDay = std::to_string(i % 28 + 1);
        e.birthMonth = std::to_string(i % 12 + 1);
        e.birthYear = std::to_string(1950 + i % 60);
        list.entries.push_back(e);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::ical::exportCalendar(list, {}));
}
BENCHMARK(exportCalendar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
