// The area-code table of 10,000 lines read from the file, indexed whole and searched (a city
// near its end, a state it does not hold), beside the raw read of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_support.h"
#include "platform/files/files.h"
#include "utilities/area_codes.h"
#include "utilities/area_table.h"

namespace wren {
namespace {

constexpr int tableLines = 10000;

// WRENAREA.TXT of 10,000 lines in the lookup's layout, in a scratch directory made once.
struct BigTable {
  BigTable() { writeWholeFile(areaTableName, bench::bigAreaTableText(tableLines)); }
  bench::ScratchDirectory scratch;
};

void bigTable() { static BigTable table; }

void BM_PlainReadOfTheTable(benchmark::State& state) {
  bigTable();
  std::string buffer(static_cast<std::size_t>(fileLength(areaTableName)), '\0');
  for (auto _ : state) {
    const int fd = ::open(areaTableName, O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_PlainReadOfTheTable)->Unit(benchmark::kMicrosecond);

void BM_AreaTableReadAndIndex(benchmark::State& state) {
  bigTable();
  for (auto _ : state) {
    AreaTable table = AreaTable::fromFile(areaTableName);
    benchmark::DoNotOptimize(table.size());
  }
}
BENCHMARK(BM_AreaTableReadAndIndex)->Unit(benchmark::kMicrosecond);

void BM_AreaTableCitySearch(benchmark::State& state) {
  bigTable();
  for (auto _ : state) {
    AreaTable table = AreaTable::fromFile(areaTableName);
    benchmark::DoNotOptimize(table.cityMatches("CITY09990").size());
  }
}
BENCHMARK(BM_AreaTableCitySearch)->Unit(benchmark::kMicrosecond);

void BM_AreaTableStateNotFound(benchmark::State& state) {
  bigTable();
  for (auto _ : state) {
    AreaTable table = AreaTable::fromFile(areaTableName);
    benchmark::DoNotOptimize(table.firstState("NOWHERE"));
  }
}
BENCHMARK(BM_AreaTableStateNotFound)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
