#include "utilities/area_table.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/files.h"
#include "platform/text_search.h"

namespace wren {

namespace {

// City names stand from the 26th character of an entry on.
constexpr std::size_t cityColumn = 25;
// What a city search looks through before the index catches up with it.
constexpr std::size_t searchWindow = 16384;

// The CR bytes and the LF bytes among the 64 from `from` (fewer at the end of the text), one
// bit each. The index of a large table is made of nothing else, so lines are found a block at
// a time rather than one byte, or one line, at a time.
struct LineBytes {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
};

LineBytes lineBytes(const char* data, std::size_t from, std::size_t n) {
  LineBytes bits;
#ifdef __SSE2__
  if (from + 64 <= n) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 16 * part));
      const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
      const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
      bits.cr |= static_cast<std::uint64_t>(crs) << (16 * part);
      bits.lf |= static_cast<std::uint64_t>(lfs) << (16 * part);
    }
    return bits;
  }
#endif
  for (std::size_t i = from; i < n && i < from + 64; ++i) {
    if (data[i] == '\r') bits.cr |= std::uint64_t{1} << (i - from);
    if (data[i] == '\n') bits.lf |= std::uint64_t{1} << (i - from);
  }
  return bits;
}

}  // namespace

AreaTable::AreaTable(std::string_view text)
    : text_(new char[std::max<std::size_t>(text.size(), 1)]), size_(text.size()) {
  std::copy(text.begin(), text.end(), text_.get());
  startIndex();
}

AreaTable::AreaTable(std::unique_ptr<char[]> text, std::size_t size)
    : text_(std::move(text)), size_(size) {
  startIndex();
}

AreaTable AreaTable::fromFile(const std::string& name) {
  FileHandle file;
  file.open(name, O_RDONLY);
  const auto length = static_cast<std::size_t>(file.length());
  std::unique_ptr<char[]> text(new char[std::max<std::size_t>(length, 1)]);
  const std::size_t size = file.readAt(0, text.get(), length);
  return AreaTable(std::move(text), size);
}

void AreaTable::startIndex() {
  // About one entry for every line of a usual table; more only grows the list.
  entries_.reserve(size_ / 40 + 1);
}

bool AreaTable::indexUpTo(int entry) {
  const char* data = text_.get();
  const std::size_t n = size_;
  // Lines are indexed a batch at a time, so that walking the entries one by one costs no more
  // than indexing them all at once.
  const std::size_t target =
      entry < 0 ? SIZE_MAX : static_cast<std::size_t>(std::max(entry, indexed() + 256));
  // The first byte of the line not yet indexed. The byte before it never pairs with it as a
  // CR LF, so a block may start there.
  std::size_t start = scanned_;
  std::uint64_t crBefore = 0;  // whether the byte before the block is a CR
  std::size_t block = start;
  for (; block < n && entries_.size() < target; block += 64) {
    const LineBytes b = lineBytes(data, block, n);
    // An LF just after a CR ends no line of its own: the two are one line end, and the next
    // line starts after the LF.
    const std::uint64_t pairedLf = b.lf & ((b.cr << 1) | crBefore);
    std::uint64_t ends = (b.cr | b.lf) & ~pairedLf;
    std::uint64_t pairedCr = pairedLf >> 1;
    if (b.cr >> 63 && block + 64 < n && data[block + 64] == '\n') pairedCr |= std::uint64_t{1} << 63;
    crBefore = b.cr >> 63;
    for (; ends != 0; ends &= ends - 1) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(ends));
      const std::size_t end = block + bit;
      addLine(start, end);
      start = end + 1 + ((pairedCr >> bit) & 1);
    }
  }
  // The last line needs no end.
  if (block >= n && start < n) {
    addLine(start, n);
    start = n;
  }
  scanned_ = start;
  return entry >= 1 && entry <= indexed();
}

std::vector<AreaTable::CityMatch> AreaTable::cityMatches(const std::string& upper) {
  const char* data = text_.get();
  std::vector<CityMatch> out;
  // One forward search over the whole table, read in upper case where it lies: each entry
  // looks at the first occurrence at or after its 26th character, which only ever moves on
  // from one entry to the next.
  std::size_t hit = 0;
  bool hitKnown = false;
  // The index grows as far as the search has looked, a window at most past the last match.
  for (int j = 1; has(j); ++j) {
    const Entry& e = entries_[static_cast<std::size_t>(j - 1)];
    const std::size_t from = e.start + cityColumn;
    if (from >= e.end) continue;
    if (!hitKnown || hit < from) {
      // A window at a time, the index taking up each window's lines while its bytes are still
      // at hand, rather than in a second pass over the table once the search has found.
      const char* found = nullptr;
      for (std::size_t at = from; at < size_ && !found; at += searchWindow) {
        found = findTextInUpperCase(data + at, data + std::min(size_, at + searchWindow + upper.size()),
                                    upper);
        if (!found)
          while (scanned_ < std::min(size_, at + searchWindow) && indexUpTo(indexed() + 1)) {
          }
      }
      if (!found) break;
      hit = static_cast<std::size_t>(found - data);
      hitKnown = true;
    }
    if (hit + upper.size() > e.end) {
      // No entry that ends before the occurrence does can hold it, nor any other occurrence
      // (those from their 26th character on are shorter than the text): on to the first
      // entry that ends after it, indexed as far as that.
      const std::size_t past = hit + upper.size();
      while (entries_.back().end < past && indexUpTo(indexed() + 1)) {
      }
      const auto next = std::partition_point(entries_.begin() + j, entries_.end(),
                                             [past](const Entry& x) { return x.end < past; });
      j = static_cast<int>(next - entries_.begin());  // the entry before it, counted from 1
      continue;
    }
    const char* first = findTextInUpperCase(data + e.start, data + e.end, upper);
    out.push_back({j, static_cast<std::size_t>(first - (data + e.start)) + 1});
  }
  return out;
}

int AreaTable::firstState(const std::string& upper) {
  const char* data = text_.get();
  for (int j = 1; has(j); ++j) {
    const Entry& e = entries_[static_cast<std::size_t>(j - 1)];
    std::string_view state(data + e.start, std::min<std::size_t>(14, e.end - e.start));
    state = state.substr(0, state.find_last_not_of(' ') + 1);
    if (!state.empty() && findTextInUpperCase(state.data(), state.data() + state.size(), upper))
      return j;
  }
  return 0;
}

}  // namespace wren
