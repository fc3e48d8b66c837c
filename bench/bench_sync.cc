// wflcards sync of 10,000 cards with a vdir: a run with nothing changed, a run with 100 cards
// changed on each side, and a first run into an empty vdir against an export of the same
// cards into one.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "contacts/export.h"
#include "contacts/import.h"
#include "contacts/sync.h"
#include "cardfile/card_record.h"
#include "platform/files/files.h"

namespace wren {
namespace {

namespace fs = std::filesystem;

constexpr int syncCards = 10'000;
constexpr int changedCards = 100;

const Clock& benchClock() {
  static const Clock clock = Clock::simulated(Date{2026, 2, 10}, 36000);
  return clock;
}

std::string vcardOf(int i, const std::string& phone) {
  const std::string n = std::to_string(i);
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:person-" + n + "\r\nFN:Kim Person" + n +
         "\r\nN:Person" + n + ";Kim;;;\r\nADR;TYPE=home:;;" + n +
         " Mill Road;Bath;Somerset;BA1 1AA;\r\nTEL;TYPE=cell:" + phone +
         "\r\nEMAIL:p" + n + "@example.org\r\nEND:VCARD\r\n";
}

// 10,000 cards imported from vCards with their UIDs (a note file each, for the UID), in
// card files of two directories: one synced with its vdir, one whose vdir starts empty.
struct Workspace {
  bench::ScratchDirectory dir;

  Workspace() {
    std::string vcards;
    for (int i = 0; i < syncCards; ++i) vcards += vcardOf(i, "555-" + std::to_string(i));
    writeWholeFile("people.vcf", vcards);
    for (const char* d : {"synced", "first"}) {
      fs::create_directories(std::string(d) + "/vdir");
      contacts::ImportRequest request;
      request.sources = {"people.vcf"};
      request.target = std::string(d) + "/CARDS.WFL";
      contacts::importContacts(request, benchClock());
    }
    contacts::SyncRequest request;
    request.cardFile = "synced/CARDS.WFL";
    request.vdir = "synced/vdir";
    contacts::syncCards(request, benchClock());
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void BM_SyncNothingChanged(benchmark::State& state) {
  workspace();
  contacts::SyncRequest request;
  request.cardFile = "synced/CARDS.WFL";
  request.vdir = "synced/vdir";
  for (auto _ : state) {
    const contacts::SyncOutcome out = contacts::syncCards(request, benchClock());
    if (out.changed + out.added + out.deleted != 0) {
      state.SkipWithError("something changed");
      break;
    }
  }
}

// The first 100 cards get a new city in the card file, the next 100 a new number in the vdir,
// other values each round.
void BM_SyncHundredChangedOnEachSide(benchmark::State& state) {
  workspace();
  contacts::SyncRequest request;
  request.cardFile = "synced/CARDS.WFL";
  request.vdir = "synced/vdir";
  // Counted across the calls the library makes of the case, so that every round changes.
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    std::string cards = readWholeFile(request.cardFile);
    for (int i = 0; i < changedCards; ++i) {
      CardRecord card = CardRecord::fromWhole(
          std::string_view(cards).substr(std::size_t(i) * cardRecordLength, cardRecordLength));
      card.set(CardField::city, "Wells " + std::to_string(round));
      cards.replace(std::size_t(i) * cardRecordLength, cardRecordLength, card.whole());
    }
    writeWholeFile(request.cardFile, cards);
    for (int i = 0; i < changedCards; ++i) {
      // Cards other than the ones changed in the card file (which are the first in name
      // order, person-0, person-1, person-10, ...).
      const int n = 5000 + i;
      writeWholeFile("synced/vdir/person-" + std::to_string(n) + ".vcf",
                     vcardOf(n, "555-" + std::to_string(round) + "-" + std::to_string(n)));
    }
    state.ResumeTiming();
    const contacts::SyncOutcome out = contacts::syncCards(request, benchClock());
    if (out.changed != 2 * changedCards) {
      state.SkipWithError("not every change was synced");
      break;
    }
  }
}

void emptyVdir() {
  for (const auto& e : fs::directory_iterator("first/vdir")) fs::remove(e.path());
  fs::remove_all("first/.CARDS.WFL.sync");
}

void BM_FirstSyncIntoAnEmptyVdir(benchmark::State& state) {
  workspace();
  contacts::SyncRequest request;
  request.cardFile = "first/CARDS.WFL";
  request.vdir = "first/vdir";
  for (auto _ : state) {
    state.PauseTiming();
    emptyVdir();
    state.ResumeTiming();
    const contacts::SyncOutcome out = contacts::syncCards(request, benchClock());
    if (out.added != syncCards) {
      state.SkipWithError("cards missing");
      break;
    }
  }
}

void BM_PlainExportIntoAnEmptyVdir(benchmark::State& state) {
  workspace();
  contacts::ExportRequest request;
  request.from = "first/CARDS.WFL";
  request.vdir = "first/vdir";
  request.version = contacts::VCardVersion::v3;
  for (auto _ : state) {
    state.PauseTiming();
    emptyVdir();
    state.ResumeTiming();
    if (contacts::exportCards(request, benchClock()) != syncCards) {
      state.SkipWithError("cards missing");
      break;
    }
  }
}

BENCHMARK(BM_SyncNothingChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncHundredChangedOnEachSide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSyncIntoAnEmptyVdir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainExportIntoAnEmptyVdir)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
