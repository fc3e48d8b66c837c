// Contacts in and out of a full card file (32,767 cards), each against the plain transfers of the
// same bytes: an import against a plain read of the vCards and a plain write of the card file,
// an export against a plain read of the card file and a plain write of the vCards.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "bench_support.h"
#include "contacts/card_writers.h"
#include "contacts/export.h"
#include "contacts/import.h"
#include "cardfile/card_record.h"
#include "platform/files/files.h"

namespace wren {
namespace {

// As many as a card file holds.
constexpr int benchContacts = cardFileCapacity;

// A scratch directory holding the vCards of as many people and their card file, as an export
// makes them (short notes only: a note file each would measure the file system instead).
struct Workspace {
  bench::ScratchDirectory dir;
  std::string vcards;
  std::string cards;

  Workspace() {
    for (int i = 0; i < benchContacts; ++i) {
      CardRecord card;
      // Not in name order, so that the import sorts.
      const int n = static_cast<int>((static_cast<long>(i) * 7919) % benchContacts);
      card.set(CardField::name, "Person " + std::to_string(n) + (i % 7 ? "" : " M\x81ller"));
      card.set(CardField::address, std::to_string(i) + " Main Street");
      card.set(CardField::city, i % 3 ? "Springfield" : "K\x94ln");
      card.set(CardField::state, "IL");
      card.set(CardField::zip, "62701");
      card.set(CardField::phone1, "555-" + std::to_string(i));
      card.set(CardField::phone2, i % 2 ? "555-0199" : "");
      card.set(CardField::note, "met at the fair");
      contacts::appendVCard(vcards, card, "", contacts::VCardVersion::v4);
      cards += card.whole();
    }
    writeWholeFile("PEOPLE.vcf", vcards);
    writeWholeFile("PEOPLE.WFL", cards);
  }
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

std::string readPlain(const std::string& name, std::size_t size) {
  std::string buffer(size, '\0');
  const int fd = ::open(name.c_str(), O_RDONLY);
  std::size_t got = 0;
  for (ssize_t n; got < size && (n = ::read(fd, &buffer[got], size - got)) > 0;)
    got += static_cast<std::size_t>(n);
  ::close(fd);
  return buffer;
}

// Written as the program writes every whole file: beside the old one, flushed to the disk,
// renamed over it.
void writePlain(const std::string& name, const std::string& bytes) {
  const std::string temporary = name + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  for (std::size_t put = 0; put < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n <= 0) break;
    put += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temporary.c_str(), name.c_str());
}

void BM_ImportVCards(benchmark::State& state) {
  workspace();
  contacts::ImportRequest request;
  request.sources = {"PEOPLE.vcf"};
  request.target = "NEW.WFL";
  const Clock clock = Clock::simulated(Date{2026, 2, 10}, 36000);
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink("NEW.WFL");
    state.ResumeTiming();
    const contacts::ImportSummary summary = contacts::importContacts(request, clock);
    if (summary.added != benchContacts) state.SkipWithError("contacts missing");
  }
}

void BM_PlainReadVCards(benchmark::State& state) {
  const std::size_t size = workspace().vcards.size();
  for (auto _ : state) benchmark::DoNotOptimize(readPlain("PEOPLE.vcf", size));
}

void BM_PlainWriteCardFile(benchmark::State& state) {
  const std::string& cards = workspace().cards;
  for (auto _ : state) writePlain("PLAIN.WFL", cards);
}

void BM_ExportVCards(benchmark::State& state) {
  workspace();
  contacts::ExportRequest request;
  request.from = "PEOPLE.WFL";
  request.out = "OUT.vcf";
  // The first export gives every card its UID, kept in a note file of its own; the export
  // measured is every later one, which reads them.
  contacts::exportCards(request);
  for (auto _ : state)
    if (contacts::exportCards(request) != benchContacts) state.SkipWithError("cards missing");
}

void BM_PlainReadCardFile(benchmark::State& state) {
  const std::size_t size = workspace().cards.size();
  for (auto _ : state) benchmark::DoNotOptimize(readPlain("PEOPLE.WFL", size));
}

void BM_PlainWriteVCards(benchmark::State& state) {
  const std::string& vcards = workspace().vcards;
  for (auto _ : state) writePlain("PLAIN.vcf", vcards);
}

// Contacts with every field a card keeps somewhere: three numbers of their kinds, two e-mail
// addresses, an organisation, a title, a birthday, a web address and a note of two rows, all of
// which but the card's own fields go into a note file each. Reported as they are: most of the
// time is the file system making 10,000 files.
constexpr int richContacts = 10'000;

const std::string& richVCards() {
  static const std::string text = [] {
    std::string out;
    for (int i = 0; i < richContacts; ++i) {
      const std::string n = std::to_string(i);
      out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person " + n + ";Kim;;;\r\n"
             "ADR;TYPE=home:;;" + n + " Mill Road;Bath;Somerset;BA1 1AA;\r\n"
             "TEL;TYPE=cell,pref:+44 7700 9" + n + "\r\nTEL;TYPE=work:+44 117 4" + n + "\r\n"
             "TEL;TYPE=fax:+44 117 5" + n + "\r\nEMAIL:p" + n + "@example.org\r\n"
             "EMAIL:kim" + n + "@example.com\r\nORG:Lee Maps\r\nTITLE:Cartographer\r\n"
             "BDAY:1980-04-01\r\nURL:https://maps.example.org/" + n + "\r\n"
             "NOTE:Met at the spring fair in the old town hall, where she ran the stall of "
             "second hand maps. Wants the 1921 survey; call before noon.\r\nEND:VCARD\r\n";
    }
    return out;
  }();
  return text;
}

// Removes the card file and the note files an import made beside it.
void clearImport(const std::string& cardFile) {
  ::unlink(cardFile.c_str());
  for (const std::string& name : listDirectory())
    if (name.size() > 9 && name[2] == '-' && name[5] == '-' && name[8] == '.')
      ::unlink(name.c_str());
}

void BM_ImportEveryField(benchmark::State& state) {
  workspace();
  writeWholeFile("RICH.vcf", richVCards());
  contacts::ImportRequest request;
  request.sources = {"RICH.vcf"};
  request.target = "RICH.WFL";
  const Clock clock = Clock::simulated(Date{2026, 2, 10}, 36000);
  for (auto _ : state) {
    state.PauseTiming();
    clearImport("RICH.WFL");
    state.ResumeTiming();
    const contacts::ImportSummary summary = contacts::importContacts(request, clock);
    if (summary.added != richContacts || summary.cut() != 0) state.SkipWithError("contacts cut");
  }
}

void BM_ExportEveryField(benchmark::State& state) {
  workspace();
  writeWholeFile("RICH.vcf", richVCards());
  clearImport("RICH.WFL");
  contacts::ImportRequest importing;
  importing.sources = {"RICH.vcf"};
  importing.target = "RICH.WFL";
  contacts::importContacts(importing, Clock::simulated(Date{2026, 2, 10}, 36000));
  contacts::ExportRequest request;
  request.from = "RICH.WFL";
  request.out = "RICH-OUT.vcf";
  for (auto _ : state)
    if (contacts::exportCards(request) != richContacts) state.SkipWithError("cards missing");
}

BENCHMARK(BM_ImportVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteCardFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadCardFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportEveryField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportEveryField)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
