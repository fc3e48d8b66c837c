// The utilities at work: the area-code lookup over a 10,000-line table (opening it, a city
// search) beside a plain read of the table and one full redraw; one character typed into a
// full note beside one full-screen render of the same page, time and bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>

#include "bench_support.h"
#include "core/program.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/terminal/display.h"
#include "platform/terminal/renderer.h"
#include "screen/primitives.h"
#include "utilities/area_codes.h"
#include "notepad/note_editor.h"

namespace wren {
namespace {

// Shows each frame as the host terminal would be sent it, and counts the bytes.
class RenderingDisplay : public Display {
 public:
  void present(const VideoMemory& video) override {
    const std::string frame = renderFrame(shown, video.visible(), video.cursor(), options);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame.data());
    last = video.visible();
  }
  void bell() override {}
  TerminalModel shown;
  RenderOptions options;
  std::size_t bytes = 0;
  Page last;
};

constexpr int tableLines = 10000;

// WRENAREA.TXT of 10,000 lines in a scratch directory, made once for the run.
struct BigTable {
  BigTable() { writeWholeFile(areaTableName, bench::bigAreaTableText(tableLines)); }
  bench::ScratchDirectory scratch;
};

BigTable& bigTable() {
  static BigTable table;
  return table;
}

// What a plain program would do to show the table: read it whole and draw one screen.
void BM_PlainReadAndRedraw(benchmark::State& state) {
  bigTable();
  const std::int64_t length = fileLength(areaTableName);
  std::string buffer(static_cast<std::size_t>(length), '\0');
  Page page;
  for (std::size_t i = 0; i < page.size(); ++i)
    page[i] = Cell{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(27 + i / 400)};
  const RenderOptions options;
  for (auto _ : state) {
    int fd = ::open(areaTableName, O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
    TerminalModel shown;
    benchmark::DoNotOptimize(renderFrame(shown, page, Cursor{}, options));
  }
}
BENCHMARK(BM_PlainReadAndRedraw)->Unit(benchmark::kMicrosecond);

// Runs the lookup from Ctrl-R to Esc with the keys given, every frame rendered.
void runLookup(benchmark::State& state, const std::string& search) {
  bigTable();
  Host host(Clock::simulated(Date{1992, 6, 15}, 36000));
  RenderingDisplay display;
  host.display = &display;
  Program program(host);
  for (auto _ : state) {
    bench::ListedKeys typed;
    if (!search.empty()) {
      typed.type(keys::alt('c'));
      typed.type(search);
      typed.type(keys::enter);
    }
    typed.type(keys::esc);
    host.keySource = &typed;
    showAreaCodes(program);
  }
}

void BM_AreaCodesOpen(benchmark::State& state) { runLookup(state, ""); }
BENCHMARK(BM_AreaCodesOpen)->Unit(benchmark::kMicrosecond);

// One city near the end of the table: every entry is looked at, then the list scrolls to it.
void BM_AreaCodesOpenAndCitySearch(benchmark::State& state) { runLookup(state, "city09990"); }
BENCHMARK(BM_AreaCodesOpenAndCitySearch)->Unit(benchmark::kMicrosecond);

// A note of twelve lines filled to the last column, so that every character typed at its
// start re-wraps the whole note.
std::string fullNote() {
  std::string text;
  for (int line = 0; line < 12; ++line) {
    if (line) text += ' ';
    for (int word = 0; word < 14; ++word) text += "abcd ";
    text += "efghi";
  }
  return text;
}

// Keys for the editor: first the moves to the top left, then per iteration one character
// typed at the start of the note and Left back onto it, then Esc. The two letters alternate,
// so that every insertion moves every character after it: the whole note re-wraps and
// changes on the screen each time.
class TypingKeys : public KeySource {
 public:
  explicit TypingKeys(benchmark::State* state) : state_(state) {
    for (int i = 0; i < 11; ++i) setup_.push_back(keys::up);
    setup_.push_back(keys::home);
  }
  bool fetch(Keyboard& keyboard, Clock&, double) override {
    if (!setup_.empty()) {
      keyboard.type(setup_.front());
      setup_.pop_front();
      return true;
    }
    if (backOnto_) {
      backOnto_ = false;
      keyboard.type(keys::left);
      return true;
    }
    if (!state_ || !state_->KeepRunning()) {
      keyboard.type(keys::esc);
      return true;
    }
    if (!started_) {
      started_ = true;
      bytesAtStart = display->bytes;
    }
    letter_ = letter_ == 'x' ? 'y' : 'x';
    keyboard.type(Key::character(static_cast<std::uint8_t>(letter_)));
    backOnto_ = true;
    return true;
  }
  RenderingDisplay* display = nullptr;
  std::size_t bytesAtStart = 0;

 private:
  benchmark::State* state_;
  std::deque<Key> setup_;
  bool started_ = false;
  bool backOnto_ = false;
  char letter_ = 'y';
};

// Runs the editor on the full note inside the notepad's frame, every frame rendered, with the
// keys given (state: none for just the note shown, then Esc).
RenderingDisplay editFullNote(benchmark::State* state, std::size_t* bytesTyped = nullptr) {
  Host host(Clock::simulated(Date{1992, 6, 15}, 36000));
  RenderingDisplay display;
  host.display = &display;
  TypingKeys keys(state);
  keys.display = &display;
  host.keySource = &keys;
  Program program(host);
  setColour(host, 10, 1);
  drawFrame(host, 1, 1, 14, 79);
  setColour(host, 11, 1);
  editNote(program, fullNote(), 1, 1, 14, 79, {});
  if (bytesTyped) *bytesTyped = display.bytes - keys.bytesAtStart;
  return display;
}

void BM_TypeIntoFullNote(benchmark::State& state) {
  std::size_t bytes = 0;
  editFullNote(&state, &bytes);
  state.counters["bytes_per_key"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TypeIntoFullNote)->Unit(benchmark::kMicrosecond);

void BM_FullScreenRenderOfTheNote(benchmark::State& state) {
  // The note as a user sees it once the notepad has opened.
  const Page page = editFullNote(nullptr).last;
  const RenderOptions options;
  std::size_t bytes = 0;
  for (auto _ : state) {
    TerminalModel shown;
    const std::string frame = renderFrame(shown, page, Cursor{}, options);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes_per_key"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullScreenRenderOfTheNote)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
