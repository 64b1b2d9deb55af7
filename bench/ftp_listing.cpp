// Parsing speed of a 100,000-line Unix listing (items per second = lines per second), with the
// client's own clock, as ParsedListing runs it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ftp/IdFTPList.h"

namespace {

std::vector<std::string> UnixListing(int lines) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> listing{"total " + std::to_string(lines * 8)};
    char line[160];
    for (int i = 0; i < lines; ++i) {
        const char* const month = months[i % 12];
        if (i % 2)
            std::snprintf(line, sizeof line,
                          "-rw-r--r--   1 ftp      ftp      %10d %s %2d %02d:%02d file%06d.dat", i * 37,
                          month, i % 28 + 1, i % 24, i % 60, i);
        else
            std::snprintf(line, sizeof line, "drwxr-xr-x   2 ftp      ftp      %10d %s %2d  %4d folder %06d",
                          4096, month, i % 28 + 1, 2000 + i % 25, i);
        listing.push_back(line);
    }
    return listing;
}

void ParseUnixListing(benchmark::State& state) {
    const std::vector<std::string> listing = UnixListing(100000);
    vadoveru::ftp::TIdFTPListItems items;
    for (auto _ : state) {
        items.ListFormat = vadoveru::ftp::TIdFTPListItems::DetectFormat(listing.front(), true);
        items.LoadListing(listing);
        benchmark::DoNotOptimize(items.Count());
    }
    if (items.Count() != 100000)
        state.SkipWithError("lines were lost");
    state.SetItemsProcessed(state.iterations() * 100000);
}

} // namespace

BENCHMARK(ParseUnixListing)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
