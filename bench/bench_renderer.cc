// The renderer's cost per frame, and the bytes it sends for typical changes.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/terminal/renderer.h"

namespace wren {
namespace {

// A busy screen: runs of one colour of varied length, mixing text, line drawing, shades and
// other PC glyphs, as a full card screen with boxes and a help panel looks.
Page busyPage(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> runLength(2, 14), attr(0, 255), letter('A', 'z'),
      drawing(179, 223), high(128, 254), kind(0, 19);
  Page page;
  std::size_t i = 0;
  while (i < page.size()) {
    const auto a = static_cast<std::uint8_t>(attr(rng) & 0x7F);
    for (int n = runLength(rng); n > 0 && i < page.size(); --n, ++i) {
      int k = kind(rng);
      int ch = k < 12 ? letter(rng) : k < 17 ? drawing(rng) : k < 19 ? high(rng) : ' ';
      page[i] = Cell{static_cast<std::uint8_t>(ch), a};
    }
  }
  return page;
}

void reportBytes(benchmark::State& state, std::size_t bytes) {
  state.counters["bytes"] = static_cast<double>(bytes);
}

void fullRedraw(benchmark::State& state, bool trueColour) {
  const Page page = busyPage(1);
  RenderOptions options;
  options.trueColour = trueColour;
  const Cursor cursor{23, 52, true, 6, 7};
  std::size_t bytes = 0;
  for (auto _ : state) {
    TerminalModel shown;
    std::string out = renderFrame(shown, page, cursor, options);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  reportBytes(state, bytes);
}

void BM_FullRedrawBusy16Colours(benchmark::State& state) { fullRedraw(state, false); }
void BM_FullRedrawBusyTrueColour(benchmark::State& state) { fullRedraw(state, true); }

void BM_NothingChanged(benchmark::State& state) {
  const Page page = busyPage(2);
  TerminalModel shown;
  const Cursor cursor{23, 52, true, 6, 7};
  renderFrame(shown, page, cursor, RenderOptions{});
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = renderFrame(shown, page, cursor, RenderOptions{});
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  reportBytes(state, bytes);
}

// One cell in the middle changes glyph and every part of its colour, the cursor elsewhere.
void BM_OneCellChanged(benchmark::State& state) {
  Page page = busyPage(3);
  TerminalModel shown;
  const Cursor cursor{23, 52, true, 6, 7};
  renderFrame(shown, page, cursor, RenderOptions{});
  Cell& cell = page[11 * screenCols + 39];
  const Cell before = cell;
  const Cell after{201, static_cast<std::uint8_t>((before.attr ^ 0x7F) | 0x80)};
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    cell = flip ? after : before;
    std::string out = renderFrame(shown, page, cursor, RenderOptions{});
    bytes = std::max(bytes, out.size());
    benchmark::DoNotOptimize(out);
  }
  reportBytes(state, bytes);
}

// Terminal output scrolling the text view a line at a time: every row changes.
void BM_ScrolledOneLine(benchmark::State& state) {
  Page page = busyPage(4);
  TerminalModel shown;
  const Cursor cursor{25, 1, true, 6, 7};
  renderFrame(shown, page, cursor, RenderOptions{});
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::rotate(page.begin(), page.begin() + screenCols, page.end());
    std::string out = renderFrame(shown, page, cursor, RenderOptions{});
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  reportBytes(state, bytes);
}

BENCHMARK(BM_FullRedrawBusy16Colours);
BENCHMARK(BM_FullRedrawBusyTrueColour);
BENCHMARK(BM_NothingChanged);
BENCHMARK(BM_OneCellChanged);
BENCHMARK(BM_ScrolledOneLine);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
