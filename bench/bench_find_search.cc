// Find Name and Search Notes over a file of 32,767 cards, beside a plain read of the same
// bytes with one large buffer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cards/find_search.h"
#include "cardfile/card_file.h"
#include "core/program.h"
#include "platform/host.h"

namespace wren {
namespace {

constexpr int cards = 32767;

// A file of 32,767 cards in a scratch directory, made once for the whole run.
struct BigFile {
  BigFile() {
    CardFile f;
    f.open("WREN.WFL");
    for (int i = 1; i <= cards; ++i) {
      CardRecord r;
      char text[48];
      std::snprintf(text, sizeof text, "Person %05d", i);
      r.set(CardField::name, text);
      std::snprintf(text, sizeof text, "met at the fair in year %d", 1900 + i % 100);
      r.set(CardField::note, text);
      f.writeCard(i, r);
    }
    f.close();
  }
  bench::ScratchDirectory scratch;
};

BigFile& bigFile() {
  static BigFile file;
  return file;
}

void BM_PlainRead(benchmark::State& state) {
  bigFile();
  std::string buffer(static_cast<std::size_t>(cards) * cardRecordLength, '\0');
  for (auto _ : state) {
    int fd = ::open("WREN.WFL", O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Types a search text and Enter, then runs the command; nothing matches, so every card is
// looked at.
void runCommand(benchmark::State& state, Next (*command)(Program&, Key&)) {
  bigFile();
  for (auto _ : state) {
    state.PauseTiming();
    Host host(Clock::simulated(Date{1992, 6, 15}, 36000));
    bench::ListedKeys typed;
    typed.type("nobody here");
    typed.type(keys::enter);
    host.keySource = &typed;
    Program program(host);
    bench::openCardFile(program, "WREN.WFL");
    state.ResumeTiming();
    Key key;
    command(program, key);
    state.PauseTiming();
    program.cardFile.close();
    state.ResumeTiming();
  }
}

void BM_FindName(benchmark::State& state) { runCommand(state, findName); }
BENCHMARK(BM_FindName)->Unit(benchmark::kMillisecond);

void BM_SearchNotes(benchmark::State& state) { runCommand(state, searchNotes); }
BENCHMARK(BM_SearchNotes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
