#include "utilities/area_table.h"

#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/files/files.h"
#include "platform/text_search.h"

namespace wren {

namespace {

// City names stand from the 26th character of an entry on.
constexpr std::size_t cityColumn = 25;
constexpr std::size_t none = static_cast<std::size_t>(-1);
constexpr std::size_t blockSize = 64;

// The 64 bytes of a block, one bit each: the CRs, the LFs, and in a search the places where
// both the first and the last byte of the searched text stand. The index of a large table is
// made of nothing else, so lines are found a block at a time rather than one byte, or one
// line, at a time; a search looks at the same bytes while they are at hand.
struct BlockBits {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  std::uint64_t candidates = 0;
};

// The first and the last byte of a searched text (in upper case) as a block compares them: a
// letter with bit 0x20 set on both sides, which makes its two cases one value.
struct SearchEnds {
  explicit SearchEnds(std::string_view upper) : length(upper.size()) {
    const auto fold = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? 0x20 : 0); };
    firstFold = fold(upper.front());
    first = static_cast<char>(upper.front() | firstFold);
    lastFold = fold(upper.back());
    last = static_cast<char>(upper.back() | lastFold);
  }
  std::size_t length;
  char first, firstFold, last, lastFold;
};

// The CRs and LFs of a block that the text ends inside.
BlockBits readPartBlock(const char* block, const char* textEnd) {
  BlockBits bits;
  for (const char* at = block; at < textEnd; ++at) {
    if (*at == '\r') bits.cr |= std::uint64_t{1} << (at - block);
    if (*at == '\n') bits.lf |= std::uint64_t{1} << (at - block);
  }
  return bits;
}

// Reads whole blocks a byte at a time (the compiler makes of this loop what the processor
// allows); with a search, `reach` bytes must follow the block's start.
template <bool searching>
struct Blocks {
  explicit Blocks(const SearchEnds* searched) : ends(searched) {}
  const SearchEnds* ends;
  std::size_t reach() const { return searching ? blockSize + ends->length - 1 : blockSize; }

  BlockBits read(const char* at) const {
    BlockBits bits;
    for (std::size_t i = 0; i < blockSize; ++i) {
      if (at[i] == '\r') bits.cr |= std::uint64_t{1} << i;
      if (at[i] == '\n') bits.lf |= std::uint64_t{1} << i;
      if constexpr (searching)
        if ((at[i] | ends->firstFold) == ends->first &&
            (at[i + ends->length - 1] | ends->lastFold) == ends->last)
          bits.candidates |= std::uint64_t{1} << i;
    }
    return bits;
  }
};


}  // namespace

// One pass over the blocks from the first line not yet indexed: it indexes the lines that end
// in them, until `target` entries exist or the text ends. In a search it also stops after the
// block where `upper` stands at or after `from`, and before the last bytes, where the text
// would run past a block read whole; the caller looks at those.
struct TablePass {
  struct Result {
    std::size_t found;  // where the searched text stands, or none
    std::size_t block;  // the first place not looked at
  };

  template <bool searching, class BlockReader>
  [[gnu::always_inline]] static inline Result run(AreaTable& table, const BlockReader& blocks,
                                                  std::size_t target, std::string_view upper,
                                                  std::size_t from) {
    const char* const data = table.text_.get();
    const char* const textEnd = data + table.size_;
    // The first byte of the line not yet indexed. The byte before it never pairs with it as
    // a CR LF, so a block may start there.
    const char* start = data + table.scanned_;
    const char* block = start;
    // Blocks read whole end where the text leaves too few bytes for one, with its search
    // text's length after it.
    const std::size_t reach = blocks.reach();
    const char* const lastWhole =
        static_cast<std::size_t>(textEnd - block) >= reach ? textEnd - reach : nullptr;
    std::uint64_t crBefore = 0;  // whether the byte before the block is a CR
    const char* found = nullptr;
    // Kept here rather than in the table, which the compiler would store at every line: the
    // table's bytes could be any of its members, for all it knows.
    AreaTable::Entry* entries = table.entries_.get();
    AreaTable::Entry* out = entries + table.count_;
    // A block ends 64 lines at most.
    AreaTable::Entry* roomy = entries + table.room_ - blockSize;
    // The list's count brought up to date, and the pointers after the list has grown.
    const auto settle = [&] { table.count_ = static_cast<std::size_t>(out - entries); };
    const auto reload = [&] {
      entries = table.entries_.get();
      out = entries + table.count_;
      roomy = entries + table.room_ - blockSize;
    };
    const auto take = [&](const BlockBits& b) {
      if (out > roomy) {
        settle();
        table.makeRoom(blockSize);
        reload();
      }
      // An LF just after a CR ends no line of its own: the two are one line end, and the
      // next line starts after the LF.
      const std::uint64_t pairedLf = b.lf & ((b.cr << 1) | crBefore);
      std::uint64_t ends = (b.cr | b.lf) & ~pairedLf;
      std::uint64_t pairedCr = pairedLf >> 1;
      const bool more = textEnd - block > static_cast<std::ptrdiff_t>(blockSize);
      if (b.cr >> 63 && more && block[blockSize] == '\n') pairedCr |= std::uint64_t{1} << 63;
      crBefore = b.cr >> 63;
      for (; ends != 0; ends &= ends - 1) {
        const auto bit = static_cast<unsigned>(__builtin_ctzll(ends));
        const char* const end = block + bit;
        // One entry for an empty line too.
        if (static_cast<std::size_t>(end - start) <= AreaTable::entryStride) [[likely]] {
          *out++ = {static_cast<std::size_t>(start - data), static_cast<std::size_t>(end - data)};
        } else {
          settle();
          table.addLongLine(static_cast<std::size_t>(start - data),
                            static_cast<std::size_t>(end - data));
          reload();
        }
        start = end + 1 + ((pairedCr >> bit) & 1);
      }
    };
    const auto indexed = [&] { return static_cast<std::size_t>(out - entries); };

    for (; lastWhole && block <= lastWhole && indexed() < target; block += blockSize) {
      const BlockBits b = blocks.read(block);
      take(b);
      if constexpr (searching) {
        for (std::uint64_t c = b.candidates; c != 0; c &= c - 1) {
          const char* const at = block + static_cast<unsigned>(__builtin_ctzll(c));
          if (at >= data + from && agreesInUpperCaseAt(at, upper)) {
            found = at;
            break;
          }
        }
        if (found) {
          block += blockSize;
          break;
        }
      }
    }
    if constexpr (!searching) {
      // The last bytes, fewer than a block.
      if (block < textEnd && indexed() < target) {
        take(readPartBlock(block, textEnd));
        block = textEnd;
      }
    }
    settle();
    // The last line needs no end.
    if (block >= textEnd && start < textEnd) {
      const auto first = static_cast<std::size_t>(start - data);
      const auto last = static_cast<std::size_t>(textEnd - data);
      if (last - first <= AreaTable::entryStride) {
        table.makeRoom(1);
        table.entries_[table.count_++] = {first, last};
      } else {
        table.addLongLine(first, last);
      }
      start = textEnd;
    }
    table.scanned_ = static_cast<std::size_t>(start - data);
    return {found ? static_cast<std::size_t>(found - data) : none,
            static_cast<std::size_t>(block - data)};
  }

  static Result index(AreaTable& table, std::size_t target) {
    return run<false>(table, Blocks<false>(nullptr), target, {}, 0);
  }
  static Result search(AreaTable& table, std::string_view upper, std::size_t from) {
    const SearchEnds ends(upper);
    return run<true>(table, Blocks<true>(&ends), SIZE_MAX, upper, from);
  }
};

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
  makeRoom(size_ / 40 + blockSize);
}

void AreaTable::makeRoom(std::size_t more) {
  if (room_ - count_ >= more) return;
  growRoom(more);
}

void AreaTable::growRoom(std::size_t more) {
  const std::size_t room = std::max(2 * room_, count_ + more);
  std::unique_ptr<Entry[]> grown(new Entry[room]);
  std::copy(entries_.get(), entries_.get() + count_, grown.get());
  entries_ = std::move(grown);
  room_ = room;
}

void AreaTable::addLongLine(std::size_t start, std::size_t end) {
  makeRoom((end - start) / entryStride + 1 + blockSize);
  for (std::size_t at = start; at < end; at += entryStride) entries_[count_++] = {at, end};
}

bool AreaTable::indexUpTo(int entry) {
  // Lines are indexed a batch at a time, so that walking the entries one by one costs no more
  // than indexing them all at once.
  const std::size_t target =
      entry < 0 ? SIZE_MAX : static_cast<std::size_t>(std::max(entry, indexed() + 256));
  TablePass::index(*this, target);
  return entry >= 1 && entry <= indexed();
}

std::size_t AreaTable::nextOccurrence(std::size_t from, std::string_view upper) {
  const char* data = text_.get();
  const std::size_t k = upper.size();
  if (k == 0) return from;
  // No text read in upper case holds a small letter.
  for (char c : upper)
    if (c >= 'a' && c <= 'z') return none;
  // The part already indexed first, then the rest while the index takes it up.
  if (from < scanned_)
    if (const char* hit =
            findTextInUpperCase(data + from, data + std::min(size_, scanned_ + k - 1), upper))
      return static_cast<std::size_t>(hit - data);
  const TablePass::Result pass = TablePass::search(*this, upper, from);
  if (pass.found != none) return pass.found;
  // The last bytes, too few for a block with the text's length after it.
  indexUpTo(-1);
  const std::size_t rest = std::max(pass.block, from);
  if (rest >= size_) return none;
  const char* hit = findTextInUpperCase(data + rest, data + size_, upper);
  return hit ? static_cast<std::size_t>(hit - data) : none;
}

std::vector<AreaTable::CityMatch> AreaTable::cityMatches(const std::string& upper) {
  const char* data = text_.get();
  std::vector<CityMatch> out;
  // One forward search over the whole table, read in upper case where it lies: each entry
  // looks at the first occurrence at or after its 26th character, which only ever moves on
  // from one entry to the next.
  std::size_t hit = 0;
  bool hitKnown = false;
  // The index grows as far as the search has looked, a block at most past the last match.
  for (int j = 1; has(j); ++j) {
    // A copy: the search below may grow the index and move it.
    const Entry e = entries_[static_cast<std::size_t>(j - 1)];
    const std::size_t from = e.start + cityColumn;
    if (from >= e.end) continue;
    if (!hitKnown || hit < from) {
      hit = nextOccurrence(from, upper);
      if (hit == none) break;
      hitKnown = true;
    }
    if (hit + upper.size() > e.end) {
      // No entry that ends before the occurrence does can hold it, nor any other occurrence
      // (those from their 26th character on are shorter than the text): on to the first
      // entry that ends after it, indexed as far as that.
      const std::size_t past = hit + upper.size();
      while (entries_[count_ - 1].end < past && indexUpTo(indexed() + 1)) {
      }
      const Entry* const next =
          std::partition_point(entries_.get() + j, entries_.get() + count_,
                               [past](const Entry& x) { return x.end < past; });
      j = static_cast<int>(next - entries_.get());  // the entry before it, counted from 1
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
