#include "utilities/area_table.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/ascii.h"

namespace wren {

namespace {

// A line shows as entries of 80 bytes each; the last two of every 80 are never shown.
constexpr std::size_t entryStride = 80;
// City names stand from the 26th character of an entry on.
constexpr std::size_t cityColumn = 25;

// The first occurrence at or after `from`: glibc's memmem skips ahead where a plain find
// stops at every byte that begins the text, as the C of CITY in every line of a table.
std::size_t findFrom(std::string_view all, const std::string& text, std::size_t from) {
  if (text.empty()) return from;
  const void* at = ::memmem(all.data() + from, all.size() - from, text.data(), text.size());
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - all.data())
            : std::string_view::npos;
}

// Where the line from `from` ends: its first CR or LF, or the end of the text. Sixteen bytes
// are looked at a step where the machine can, since the index of a large table is made of
// nothing else.
std::size_t lineEnd(const char* data, std::size_t from, std::size_t n) {
  std::size_t i = from;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (ends != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(ends)));
  }
#endif
  while (i < n && data[i] != '\r' && data[i] != '\n') ++i;
  return i;
}

}  // namespace

AreaTable::AreaTable(std::string text) : text_(std::move(text)) {
  // About one entry for every line of a usual table; more only grows the list.
  entries_.reserve(text_.size() / 40 + 1);
}

bool AreaTable::indexUpTo(int entry) {
  const char* data = text_.data();
  const std::size_t n = text_.size();
  // Lines are indexed a batch at a time, so that walking the entries one by one costs no more
  // than indexing them all at once.
  const int target = entry < 0 ? -1 : std::max(entry, indexed() + 256);
  std::size_t start = scanned_;
  while (start < n && (target < 0 || indexed() < target)) {
    const std::size_t end = lineEnd(data, start, n);
    if (end == start) entries_.push_back({start, end});
    for (std::size_t at = start; at < end; at += entryStride) entries_.push_back({at, end});
    start = end;
    if (start < n) start += data[start] == '\r' && start + 1 < n && data[start + 1] == '\n' ? 2 : 1;
  }
  scanned_ = start;
  return entry >= 1 && entry <= indexed();
}

const std::string& AreaTable::upperText() {
  if (upper_.size() != text_.size()) {
    upper_.resize(text_.size());
    std::transform(text_.begin(), text_.end(), upper_.begin(), upperAsciiByte);
  }
  return upper_;
}

std::vector<AreaTable::CityMatch> AreaTable::cityMatches(const std::string& upper) {
  const std::string_view all = upperText();
  std::vector<CityMatch> out;
  // One forward search over the whole table: each entry looks at the first occurrence at or
  // after its 26th character, which only ever moves on from one entry to the next.
  std::size_t hit = 0;
  bool hitKnown = false;
  // The index grows only as far as the last match: a search that finds nothing more stops
  // without a pass over the rest of the table.
  for (int j = 1; has(j); ++j) {
    const Entry& e = entries_[static_cast<std::size_t>(j - 1)];
    const std::size_t from = e.start + cityColumn;
    if (from >= e.end) continue;
    if (!hitKnown || hit < from) {
      hit = findFrom(all, upper, from);
      hitKnown = true;
    }
    if (hit == std::string_view::npos) break;
    if (hit + upper.size() > e.end) continue;
    const std::size_t first = all.substr(e.start, e.end - e.start).find(upper);
    out.push_back({j, first + 1});
  }
  return out;
}

int AreaTable::firstState(const std::string& upper) {
  const std::string_view all = upperText();
  for (int j = 1; has(j); ++j) {
    const Entry& e = entries_[static_cast<std::size_t>(j - 1)];
    std::string_view state = all.substr(e.start, std::min<std::size_t>(14, e.end - e.start));
    state = state.substr(0, state.find_last_not_of(' ') + 1);
    if (!state.empty() && state.find(upper) != std::string_view::npos) return j;
  }
  return 0;
}

}  // namespace wren
