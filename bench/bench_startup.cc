// From the start of wrenfd82 to its first screen, with the built-in modem and with no modem.
#include <benchmark/benchmark.h>

#include "pty_program.h"

namespace {

using namespace wren::bench;

// From the start to the first screen: the main screen with the built-in modem, the notice of
// the modem that did not respond without one.
void firstScreen(benchmark::State& state, const char* com1, const std::string& shown) {
  for (auto _ : state) {
    const auto start = SteadyClock::now();
    Running program(com1);
    if (!program.drainUntil(shown, 20)) state.SkipWithError("the first screen never came");
    state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
  }
}

void BM_FirstScreenBuiltInModem(benchmark::State& state) {
  firstScreen(state, nullptr, "CARDS:");
}
void BM_FirstScreenNoModem(benchmark::State& state) {
  firstScreen(state, "none", "PRESS ANY KEY");
}
BENCHMARK(BM_FirstScreenBuiltInModem)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenNoModem)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
