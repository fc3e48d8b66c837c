// The main screen at work: what one Down key costs on the wire, and Add Card on a file at the
// size limit, from the last Enter of the entry to the redrawn card.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "cards/card_editing.h"
#include "core/navigation.h"
#include "cardfile/card_file.h"
#include "core/program.h"
#include "platform/host.h"
#include "platform/terminal/renderer.h"
#include "session/main_loop.h"

namespace wren {
namespace {

void writeCards(const std::string& name, int count) {
  CardFile f;
  f.open(name);
  for (int i = 1; i <= count; ++i) {
    CardRecord r;
    char text[40];
    std::snprintf(text, sizeof text, "Person %05d, Someone", i);
    r.set(CardField::name, text);
    r.set(CardField::address, "12 Long Street Apartment 4");
    r.set(CardField::city, "Springfield");
    r.set(CardField::phone1, "555-0100");
    r.set(CardField::note, "A note that fills some of the line");
    f.writeCard(i, r);
  }
  f.close();
}

// Bytes written to the host terminal for one Down key with seven cards on screen.
void BM_BytesForOneDownKey(benchmark::State& state) {
  bench::ScratchDirectory scratch;
  writeCards("WREN.WFL", 20);
  Host host(Clock::simulated(Date{1992, 6, 15}, 36000));
  Program program(host);
  program.cardFileName = "WREN.WFL";
  rebuildMainScreen(program);
  reloadCardFile(program);
  TerminalModel shown;
  const RenderOptions options;
  renderFrame(shown, host.video.visible(), host.video.cursor(), options);
  std::size_t total = 0, most = 0, frames = 0;
  for (auto _ : state) {
    Key key = keys::down;
    nextCard(program, key);
    const std::size_t bytes =
        renderFrame(shown, host.video.visible(), host.video.cursor(), options).size();
    total += bytes;
    most = std::max(most, bytes);
    ++frames;
  }
  state.counters["bytes_mean"] = static_cast<double>(total) / static_cast<double>(frames);
  state.counters["bytes_max"] = static_cast<double>(most);
}
BENCHMARK(BM_BytesForOneDownKey);

// Add Card on a file of 32,766 cards: the entry's last Enter appends the card, sorts the
// 6.8 MB file and shows the card where it now stands.
void BM_AddCardAtTheLimit(benchmark::State& state) {
  bench::ScratchDirectory scratch;
  writeCards("FULL.WFL", maxCards - 1);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file("FULL.WFL", "WREN.WFL",
                               std::filesystem::copy_options::overwrite_existing);
    Host host(Clock::simulated(Date{1992, 6, 15}, 36000));
    bench::ListedKeys typed;
    typed.type("Mid");
    for (int field = 1; field <= 8; ++field) typed.type(keys::enter);
    host.keySource = &typed;
    Program program(host);
    bench::openCardFile(program, "WREN.WFL");
    state.ResumeTiming();
    Key key = keys::alt('a');
    addCard(program, key);
    benchmark::DoNotOptimize(program.currentCard);
    state.PauseTiming();
    program.cardFile.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddCardAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
