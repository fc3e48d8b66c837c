#include "platform/terminal/line_scroll.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace wren {

namespace {

const Cell* rowOf(const Page& page, int row) {
  return page.data() + static_cast<std::size_t>((row - 1) * screenCols);
}

bool sameRow(const Page& a, int rowA, const Page& b, int rowB) {
  return std::memcmp(rowOf(a, rowA), rowOf(b, rowB), sizeof(Cell) * screenCols) == 0;
}

// A digest of each row, so that the search below, which sets every row against every other
// row at every distance, compares two numbers where it would compare two rows; rows whose
// digests agree are still compared in full.
using RowDigests = std::array<std::uint64_t, screenRows + 1>;

RowDigests digestRows(const Page& page) {
  constexpr std::size_t lanes = 4;
  static_assert(sizeof(Cell) * screenCols % (lanes * sizeof(std::uint64_t)) == 0);
  RowDigests digests{};
  for (int r = 1; r <= screenRows; ++r) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(rowOf(page, r));
    // Four words at a time into four sums of their own, which the processor works on side by
    // side rather than waiting on one long chain of multiplications.
    std::uint64_t h[lanes] = {1, 2, 3, 4};
    for (std::size_t i = 0; i < sizeof(Cell) * screenCols; i += sizeof h) {
      for (std::size_t lane = 0; lane < lanes; ++lane) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i + lane * sizeof word, sizeof word);
        h[lane] = (h[lane] ^ word) * 0x9E3779B97F4A7C15ull;
        h[lane] ^= h[lane] >> 29;
      }
    }
    digests[static_cast<std::size_t>(r)] =
        ((h[0] * 31 + h[1]) * 0x9E3779B97F4A7C15ull ^ (h[2] * 31 + h[3])) * 0xC2B2AE3D27D4EB4Full;
  }
  return digests;
}

void appendNumber(std::string& out, int n) {
  if (n >= 10) out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
}

}  // namespace

LineScroll findLineScroll(const Page& shown, const Page& page) {
  bool differs[screenRows + 1] = {};
  int differing = 0;
  for (int r = 1; r <= screenRows; ++r) differing += differs[r] = !sameRow(page, r, shown, r);
  LineScroll best;
  int bestSaved = 1;  // a scroll costs about as much as one short row
  if (differing <= bestSaved) return best;

  const RowDigests pageRows = digestRows(page);
  const RowDigests shownRows = digestRows(shown);
  const auto same = [&](int r, int from) {
    return pageRows[static_cast<std::size_t>(r)] == shownRows[static_cast<std::size_t>(from)] &&
           sameRow(page, r, shown, from);
  };

  // Only a distance at which some changed row is found again can save anything; the others
  // are passed over without a look at their runs.
  std::uint32_t fromBelow = 0, fromAbove = 0;
  for (int r = 1; r <= screenRows; ++r) {
    if (!differs[r]) continue;
    for (int from = 1; from <= screenRows; ++from) {
      if (pageRows[static_cast<std::size_t>(r)] != shownRows[static_cast<std::size_t>(from)])
        continue;
      if (from > r) fromBelow |= 1u << (from - r);
      if (from < r) fromAbove |= 1u << (r - from);
    }
  }
  static_assert(screenRows < 32);

  for (int k = 1; k < screenRows; ++k) {
    for (int direction : {1, -1}) {
      if (!((direction > 0 ? fromBelow : fromAbove) & (1u << k))) continue;
      // Runs of rows whose new content the terminal shows k rows below (or above) them.
      int runStart = 0, saved = 0;
      for (int r = 1; r <= screenRows + 1; ++r) {
        const int from = r + direction * k;
        const bool match = r <= screenRows && from >= 1 && from <= screenRows && same(r, from);
        if (match) {
          if (runStart == 0) runStart = r, saved = 0;
          saved += differs[r];
          continue;
        }
        if (runStart != 0 && saved > bestSaved) {
          bestSaved = saved;
          // The region covers the run and the rows it comes from.
          best = direction > 0 ? LineScroll{runStart, r - 1 + k, k}
                               : LineScroll{runStart - k, r - 1, -k};
        }
        runStart = 0;
      }
    }
  }
  return best;
}

void appendLineScroll(std::string& out, const LineScroll& scroll) {
  // Line feeds at the bottom margin and reverse index at the top one scroll the region on
  // every VT100 descendant; the margins then go back to the whole screen.
  out += "\x1b[";
  appendNumber(out, scroll.top);
  out += ';';
  appendNumber(out, scroll.bottom);
  out += "r\x1b[";
  appendNumber(out, scroll.shift > 0 ? scroll.bottom : scroll.top);
  out += 'H';
  if (scroll.shift > 0)
    out.append(static_cast<std::size_t>(scroll.shift), '\n');
  else
    for (int i = 0; i < -scroll.shift; ++i) out += "\x1bM";
  out += "\x1b[r";
}

void applyLineScroll(Page& shown, const LineScroll& scroll) {
  Cell* top = shown.data() + static_cast<std::size_t>((scroll.top - 1) * screenCols);
  Cell* end = shown.data() + static_cast<std::size_t>(scroll.bottom * screenCols);
  const auto by = static_cast<std::ptrdiff_t>(std::abs(scroll.shift) * screenCols);
  if (scroll.shift > 0)
    std::rotate(top, top + by, end);
  else
    std::rotate(top, end - by, end);
}

}  // namespace wren
