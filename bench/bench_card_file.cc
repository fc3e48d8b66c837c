// Every record of a full 32,767-card file counted, read and written through CardFile, each
// next to a plain transfer of the same bytes with one large buffer.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include <fcntl.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cardfile/card_file.h"
#include "platform/files/files.h"

namespace wren {
namespace {

constexpr int fullFile = 32767;
const char* const sampleName = "SAMPLE.WFL";
const char* const workName = "WORK.WFL";

// A scratch directory made current for the whole run, with a full sample file in it.
class Workspace {
  // First, so the directory is current before the files are made.
  bench::ScratchDirectory scratch_;

 public:
  Workspace() {
    std::mt19937 rng(2);
    for (int i = 0; i < fullFile; ++i) {
      CardRecord r;
      r.set(CardField::name, "Card " + std::to_string(rng()));
      r.set(CardField::phone1, "555-" + std::to_string(i));
      bytes_ += r.whole();
    }
    writeWholeFile(sampleName, bytes_);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

std::int64_t fileBytes() { return static_cast<std::int64_t>(workspace().bytes().size()); }

void BM_CardFileCountAndReadAll(benchmark::State& state) {
  workspace();
  for (auto _ : state) {
    CardFile file;
    file.open(sampleName);
    const int count = file.countCards();
    for (int i = 1; i <= count; ++i) {
      CardRecord card = file.readCard(i);
      benchmark::DoNotOptimize(card.data());
    }
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

void BM_PlainReadAll(benchmark::State& state) {
  std::string buffer(workspace().bytes().size(), '\0');
  for (auto _ : state) {
    FileHandle file;
    file.open(sampleName, O_RDONLY);
    benchmark::DoNotOptimize(file.readAt(0, buffer.data(), buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

// The whole file's records taken from one block of memory.
std::vector<CardRecord> cardsOf(const std::string& bytes) {
  std::vector<CardRecord> cards;
  for (int i = 0; i < fullFile; ++i)
    cards.push_back(CardRecord::fromWhole(std::string_view(bytes).substr(
        static_cast<std::size_t>(i) * cardRecordLength, cardRecordLength)));
  return cards;
}

// Rewrites every record in place from one table, as a sort and a deletion do.
void BM_CardFileWriteAll(benchmark::State& state) {
  const std::string& bytes = workspace().bytes();
  writeWholeFile(workName, bytes);
  for (auto _ : state) {
    CardFile file;
    file.open(workName);
    file.writeCards(1, fullFile, bytes.data());
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

// Rewrites every record in place one card at a time, as no command does: each card is
// copied into the write-behind buffer on its way to the file.
void BM_CardFileWriteEachCard(benchmark::State& state) {
  const std::string& bytes = workspace().bytes();
  writeWholeFile(workName, bytes);
  const std::vector<CardRecord> cards = cardsOf(bytes);
  for (auto _ : state) {
    CardFile file;
    file.open(workName);
    for (int i = 1; i <= fullFile; ++i) file.writeCard(i, cards[static_cast<std::size_t>(i - 1)]);
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

void BM_PlainWriteAll(benchmark::State& state) {
  const std::string& bytes = workspace().bytes();
  writeWholeFile(workName, bytes);
  for (auto _ : state) {
    FileHandle file;
    file.open(workName, O_RDWR);
    file.writeAt(0, bytes.data(), bytes.size());
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * fileBytes());
}

BENCHMARK(BM_CardFileCountAndReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardFileWriteAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardFileWriteEachCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
