// The sort and the name look-up on a full 32,767-card file, each next to the plain file
// transfer it cannot avoid: a sort reads and rewrites every byte, a look-up reads them.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "core/card_order.h"
#include "platform/files/files.h"
#include "platform/host.h"

namespace wren {
namespace {

constexpr int fullFile = sortTableSlots;
const char* const sortedName = "SORTED.WFL";
const char* const workName = "WORK.WFL";

// A scratch directory made current for the whole run, holding the sample file sorted; the
// unsorted records stay in memory.
class Workspace {
  // First, so the directory is current before the files are made.
  bench::ScratchDirectory scratch_;

 public:
  Workspace() {
    std::mt19937 rng(1);
    std::string bytes;
    for (int i = 0; i < fullFile; ++i) {
      CardRecord r;
      std::string name;
      for (int k = 0; k < 10; ++k) name += static_cast<char>("aAbBcCdDeE smith"[rng() % 16]);
      r.set(CardField::name, name);
      r.set(CardField::address, std::to_string(rng()) + " Main Street");
      r.set(CardField::phone1, "555-" + std::to_string(i));
      bytes += r.whole();
    }
    shuffled_ = bytes;
    writeWholeFile(sortedName, bytes);
    Host host(Clock::simulated(Date{}, 0));
    Program program(host);
    program.cardFile.open(sortedName);
    SortTable table;
    sortCards(program, table);
    program.cardFile.close();
    middleKey_ = table[fullFile / 3].substr(0, 32);
    for (char& c : middleKey_)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::string& shuffled() const { return shuffled_; }
  const std::string& middleKey() const { return middleKey_; }

 private:
  std::string shuffled_;
  std::string middleKey_;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

// Puts the unsorted records back over the work file's own bytes, so that every pass rewrites
// pages the system already caches, as a sort in daily use does.
void restoreShuffled(const Workspace& w) {
  FileHandle file;
  file.open(workName, O_RDWR | O_CREAT);
  file.writeAt(0, w.shuffled().data(), w.shuffled().size());
  file.close();
}

void BM_SortCards(benchmark::State& state) {
  Workspace& w = workspace();
  Host host(Clock::simulated(Date{}, 0));
  Program program(host);
  for (auto _ : state) {
    state.PauseTiming();
    restoreShuffled(w);
    program.cardFile.open(workName);
    state.ResumeTiming();
    SortTable table;
    sortCards(program, table);
    benchmark::DoNotOptimize(table.data());
  }
  program.cardFile.close();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(w.shuffled().size()));
}

// What any sort must at least do: read the whole file and write it back.
void BM_PlainReadAndRewrite(benchmark::State& state) {
  Workspace& w = workspace();
  std::string buffer(w.shuffled().size(), '\0');
  for (auto _ : state) {
    state.PauseTiming();
    restoreShuffled(w);
    state.ResumeTiming();
    FileHandle file;
    file.open(workName, O_RDWR);
    const std::size_t got = file.readAt(0, buffer.data(), buffer.size());
    file.writeAt(0, buffer.data(), got);
    file.close();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(w.shuffled().size()));
}

// What a sort that can be stopped at any moment without loss must at least do: read the
// whole file, write it as a new file beside the old one, flush that to the disk, rename it
// over the old one and flush the directory.
void BM_PlainDurableRewrite(benchmark::State& state) {
  Workspace& w = workspace();
  std::string buffer(w.shuffled().size(), '\0');
  const std::string beside = std::string(workName) + ".NEW";
  for (auto _ : state) {
    state.PauseTiming();
    restoreShuffled(w);
    state.ResumeTiming();
    const int in = ::open(workName, O_RDONLY);
    std::size_t got = 0;
    for (ssize_t n; got < buffer.size() && (n = ::read(in, &buffer[got], buffer.size() - got)) > 0;)
      got += static_cast<std::size_t>(n);
    ::close(in);
    const int out = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    for (std::size_t put = 0; put < got;) {
      const ssize_t n = ::write(out, buffer.data() + put, got - put);
      if (n <= 0) break;
      put += static_cast<std::size_t>(n);
    }
    ::fsync(out);
    ::close(out);
    ::rename(beside.c_str(), workName);
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(w.shuffled().size()));
}

void BM_LocateCard(benchmark::State& state) {
  Workspace& w = workspace();
  Host host(Clock::simulated(Date{}, 0));
  Program program(host);
  program.cardFile.open(sortedName);
  for (auto _ : state) {
    locateCard(program, w.middleKey());
    benchmark::DoNotOptimize(program.currentCard);
  }
  program.cardFile.close();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(w.shuffled().size()));
}

// What any look-up over the file must at least do: read it.
void BM_PlainRead(benchmark::State& state) {
  Workspace& w = workspace();
  std::string buffer(w.shuffled().size(), '\0');
  FileHandle file;
  file.open(sortedName, O_RDONLY);
  for (auto _ : state) {
    benchmark::DoNotOptimize(file.readAt(0, buffer.data(), buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(w.shuffled().size()));
}

BENCHMARK(BM_SortCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadAndRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDurableRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
