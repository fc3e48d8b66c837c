// The start-up's look for what a stopped program left, in a card directory of 30,000 notes,
// against a plain read of the directory's names.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include <dirent.h>

#include <string>

#include "platform/files/files.h"
#include "platform/files/leftovers.h"

namespace wren {
namespace {

constexpr int notes = 30000;

class Workspace {
  bench::ScratchDirectory scratch_;

 public:
  Workspace() {
    for (int i = 0; i < notes; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d-%02d-%02d.%d", i / 3600 % 24, i / 60 % 60, i % 60,
                    1 + i / 86400 + i % 300);
      appendToFile(name, "a note");
    }
    writeWholeFile("WREN.WFL", std::string(208 * 100, ' '));
    writeWholeFile("WREN.PRM", "settings");
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void BM_FindAndFinishLeftovers(benchmark::State& state) {
  workspace();
  for (auto _ : state) {
    const Leftovers found = findLeftovers();
    benchmark::DoNotOptimize(finishLeftovers(found));
  }
}

void BM_PlainReadDirectory(benchmark::State& state) {
  workspace();
  for (auto _ : state) {
    DIR* dir = ::opendir(".");
    std::size_t names = 0;
    while (const dirent* entry = ::readdir(dir)) names += entry->d_name[0] != 0;
    ::closedir(dir);
    benchmark::DoNotOptimize(names);
  }
}

BENCHMARK(BM_FindAndFinishLeftovers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadDirectory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
