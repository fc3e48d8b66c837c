// Alt-Q of a full 32,767-card file to a PDF label sheet, next to cairo writing the same
// number of text lines to a PDF without any layout: the limit is cairo itself. The heap held
// while a job is open is reported for growing card counts, to show that finished pages are
// not kept.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cards/label_printer.h"
#include "cards/labels.h"
#include "cardfile/card_file.h"
#include "platform/cp437.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/printer/printer.h"

namespace wren {
namespace {

constexpr int fullFile = 32767;
const char* const cardFileName = "LABELS.WFL";

CardRecord sampleCard(int i) {
  CardRecord r;
  r.set(CardField::name, "Lastname" + std::to_string(i) + ", Firstname");
  r.set(CardField::address, std::to_string(i % 9000 + 1) + " Quarry Lane Apartment 12");
  r.set(CardField::city, "Millbrook");
  r.set(CardField::state, "NY");
  r.set(CardField::zip, std::to_string(10000 + i % 89999));
  if (i % 5 == 0) r.set(CardField::note, "~c/o Miller");
  return r;
}

class Workspace {
  bench::ScratchDirectory scratch_;

 public:
  Workspace() {
    std::string bytes;
    for (int i = 0; i < fullFile; ++i) {
      CardRecord card = sampleCard(i);
      bytes += card.whole();
      for (const std::string& line : cardLabel(card).lines) lines_.push_back(cp437ToUtf8(line));
    }
    writeWholeFile(cardFileName, bytes);
    ::setenv("WRENFOLD_LABELS", "5160", 1);
  }
  // Every label's lines, as the PDF gets them.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

void BM_PrintAllLabelsToPdf(benchmark::State& state) {
  workspace();
  Host host(Clock::real());
  Program program(host);
  program.cardFile.open(cardFileName);
  program.cardFileName = cardFileName;
  program.cardCount = program.cardFile.countCards();
  program.card = program.cardFile.readCard(1);
  host.printer.setTarget("pdf:out");
  useLabelSheets(host.printer);
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    Key key = keys::alt('q');
    printAllLabels(program, key);
    state.PauseTiming();
    for (const auto& entry : std::filesystem::directory_iterator("out")) {
      bytes = std::filesystem::file_size(entry.path());
      std::filesystem::remove(entry.path());
    }
    state.ResumeTiming();
  }
  state.counters["pdf_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_PrintAllLabelsToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

// The same lines in the same font, one after another down Letter pages of 120 lines: what
// cairo costs without a label sheet around it.
void BM_PlainCairoTextLines(benchmark::State& state) {
  const std::vector<std::string>& lines = workspace().lines();
  for (auto _ : state) {
    FILE* out = std::fopen("plain.pdf", "wb");
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeToFile, out, 612, 792);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 11);
    int onPage = 0;
    for (const std::string& line : lines) {
      cairo_move_to(cr, 36, 36 + 6 * onPage);
      cairo_show_text(cr, line.c_str());
      if (++onPage == 120) {
        cairo_show_page(cr);
        onPage = 0;
      }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::fclose(out);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_PlainCairoTextLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap in use with the job still open after its last label, less the heap before it
// began, for a number of cards: flat when finished pages are let go.
void BM_HeapWithTheJobOpen(benchmark::State& state) {
  workspace();
  const int cards = static_cast<int>(state.range(0));
  Host host(Clock::real());
  host.printer.setTarget("pdf:out");
  useLabelSheets(host.printer);
  double held = 0;
  for (auto _ : state) {
    // fontconfig and the font's caches, made once a run, are no part of a job's pages.
    state.PauseTiming();
    host.printer.label(cardLabel(sampleCard(0)));
    host.printer.flush();
    state.ResumeTiming();
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < cards; ++i) host.printer.label(cardLabel(sampleCard(i)));
    held = static_cast<double>(mallinfo2().uordblks - before);
    host.printer.flush();
    state.PauseTiming();
    std::filesystem::remove_all("out");
    state.ResumeTiming();
  }
  state.counters["heap_kb"] = held / 1024;
}
BENCHMARK(BM_HeapWithTheJobOpen)
    ->Arg(1024)->Arg(8192)->Arg(fullFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
