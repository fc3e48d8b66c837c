// The idle main screen of wrenfd82: how often it wakes (the context switches it makes, each a
// sleep ended) and the CPU it takes, with the clock on and with it off.
#include <benchmark/benchmark.h>

#include "pty_program.h"

namespace {

using namespace wren::bench;

// The main screen left alone for state.range(0) seconds, the clock on (1) or off (0).
void BM_IdleMainScreen(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  const bool clockOn = state.range(1) != 0;
  for (auto _ : state) {
    Running program(nullptr);
    if (!program.drainUntil("CARDS:", 20)) state.SkipWithError("no main screen");
    if (!clockOn) program.type("\x0b");  // Ctrl-K
    program.drainFor(1.5);
    const Usage before = usageOf(program.pid);
    program.drainFor(seconds);
    const Usage after = usageOf(program.pid);
    state.counters["wakeups_per_s"] = static_cast<double>(after.switches - before.switches) / seconds;
    state.counters["cpu_percent"] = (after.cpu - before.cpu) / seconds * 100;
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_IdleMainScreen)
    ->Args({60, 1})
    ->Args({60, 0})
    ->ArgNames({"seconds", "clock"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
