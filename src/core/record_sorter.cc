#include "core/record_sorter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

#include "platform/ascii.h"

namespace wren {

namespace {

constexpr std::size_t nameKeyLength = 32;

// Eight bytes read from memory as the number whose most significant byte came first.
std::uint64_t bigEndian(std::uint64_t loaded) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(loaded);
  return loaded;
}

// Eight bytes at once with the letters A to Z lower-cased: a byte gains 32 where its low
// seven bits lie from 'A' to 'Z' and its top bit is clear. Adding to the low seven bits
// never carries into the next byte.
std::uint64_t lowerWord(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  const std::uint64_t low = w & (0x7F * ones);
  const std::uint64_t fromA = low + (0x80 - 'A') * ones;
  const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * ones;
  const std::uint64_t upper = fromA & ~pastZ & ~w & (0x80 * ones);
  return w | (upper >> 2);
}

// Eight bytes of a text from byte `at` on, lower-cased, as a number in their order: the
// first byte most significant, zero bytes past the end of the text.
std::uint64_t packedWord(std::string_view text, std::size_t at) {
  char bytes[8] = {};
  if (text.size() >= at + 8)
    std::memcpy(bytes, text.data() + at, 8);
  else if (text.size() > at)
    std::memcpy(bytes, text.data() + at, text.size() - at);
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return bigEndian(lowerWord(word));
}

// What the sort compares of a record, packed so that integer order is text order: the name
// key in four words and its length (zero bytes pad a shorter text, and the length then
// orders it as the text itself would be), and the eight bytes after the name, which nearly
// always tell two cards of the same name apart without going back to the record.
struct SortKey {
  std::array<std::uint64_t, 4> name;
  std::uint64_t after;
  std::uint32_t length;
};

SortKey sortKeyOf(std::string_view record) {
  SortKey k{};
  for (std::size_t w = 0; w < k.name.size(); ++w) k.name[w] = packedWord(record, 8 * w);
  k.after = packedWord(record, nameKeyLength);
  k.length = static_cast<std::uint32_t>(std::min(record.size(), nameKeyLength));
  return k;
}

// The same for a whole card record, long enough for every word: five plain loads.
SortKey sortKeyOfCard(const char* record) {
  SortKey k{};
  std::uint64_t words[5];
  std::memcpy(words, record, sizeof words);
  for (std::size_t w = 0; w < k.name.size(); ++w) k.name[w] = bigEndian(lowerWord(words[w]));
  k.after = bigEndian(lowerWord(words[4]));
  k.length = nameKeyLength;
  return k;
}

// Either, as the text allows.
SortKey sortKeyOfText(std::string_view text) {
  return text.size() >= nameKeyLength + 8 ? sortKeyOfCard(text.data()) : sortKeyOf(text);
}

// Asks for the bytes a sort key is made of ahead of use; they may straddle two cache lines.
// (Asking past the end of a short text does no harm.)
void askForSortKey(std::string_view text) {
  __builtin_prefetch(text.data());
  __builtin_prefetch(text.data() + nameKeyLength + 7);
}

// Name key order of two sort keys: below, at or above zero.
int compareNames(const SortKey& x, const SortKey& y) {
  for (std::size_t w = 0; w < x.name.size(); ++w)
    if (x.name[w] != y.name[w]) return x.name[w] < y.name[w] ? -1 : 1;
  if (x.length != y.length) return x.length < y.length ? -1 : 1;
  return 0;
}

// How a record in whole-record order differs from the one before it.
constexpr std::uint8_t newWhole = 1;
constexpr std::uint8_t newName = 2;

// The records in whole lower-cased record order, which is name key order too, each with
// how it differs from the one before.
struct Ranking {
  std::vector<std::uint32_t> sorted;
  std::vector<std::uint8_t> steps;
  bool keysDistinct = true;
};

// A record's first key word and index, as the radix sort moves them.
struct HeadSlot {
  std::uint64_t head;
  std::uint32_t record;
};

// A record's sort key and index, as a run of equal heads is ordered.
struct KeyedRecord {
  SortKey key;
  std::uint32_t record;
};

// Whole lower-cased record order of two records with equal name keys.
int compareRests(std::span<const std::string_view> records, const KeyedRecord& x,
                 const KeyedRecord& y) {
  // Both records end inside their names, which are equal.
  if (x.key.length < nameKeyLength) return 0;
  if (x.key.after != y.key.after) return x.key.after < y.key.after ? -1 : 1;
  return compareLowered(records[x.record].substr(nameKeyLength),
                        records[y.record].substr(nameKeyLength));
}

// A stable radix sort on the heads, eleven bits a pass from the lowest, then each run of
// equal heads ordered by comparing sort keys. Records with different heads differ in name
// as in whole, so only within those runs is there anything to tell.
Ranking rankRecords(std::span<const std::string_view> records,
                    std::span<const std::uint64_t> heads) {
  constexpr int digitBits = 11;
  constexpr int passes = (64 + digitBits - 1) / digitBits;
  constexpr std::size_t buckets = std::size_t{1} << digitBits;
  const std::size_t count = records.size();
  std::vector<HeadSlot> slots(count);
  for (std::size_t i = 0; i < count; ++i)
    slots[i] = HeadSlot{heads[i], static_cast<std::uint32_t>(i)};
  const auto digit = [](const HeadSlot& s, int pass) {
    return static_cast<std::size_t>(s.head >> (pass * digitBits)) & (buckets - 1);
  };
  std::vector<std::uint32_t> counts(passes * buckets);
  for (const HeadSlot& s : slots)
    for (int pass = 0; pass < passes; ++pass) ++counts[pass * buckets + digit(s, pass)];
  std::vector<HeadSlot> spare(count);
  for (int pass = 0; pass < passes && count > 0; ++pass) {
    std::uint32_t* const next = counts.data() + pass * buckets;
    // A digit every head shares orders nothing.
    if (next[digit(slots[0], pass)] == count) continue;
    std::uint32_t at = 0;
    for (std::size_t b = 0; b < buckets; ++b) at += std::exchange(next[b], at);
    for (const HeadSlot& s : slots) spare[next[digit(s, pass)]++] = s;
    slots.swap(spare);
  }

  Ranking ranking;
  ranking.sorted.resize(count);
  ranking.steps.assign(count, newWhole | newName);
  for (std::size_t i = 0; i < count; ++i) ranking.sorted[i] = slots[i].record;
  const auto less = [records](const KeyedRecord& x, const KeyedRecord& y) {
    const int names = compareNames(x.key, y.key);
    return names != 0 ? names < 0 : compareRests(records, x, y) < 0;
  };
  // The places in runs of two or more: their records lie anywhere in memory, and are asked
  // for some way ahead of use.
  std::vector<std::uint32_t> inRuns;
  for (std::size_t first = 0, end; first < count; first = end) {
    for (end = first + 1; end < count && slots[end].head == slots[first].head; ++end) {
    }
    if (end - first > 1)
      for (std::size_t i = first; i < end; ++i) inRuns.push_back(static_cast<std::uint32_t>(i));
  }
  constexpr std::size_t ahead = 64;
  for (std::size_t at = 0; at < std::min(ahead, inRuns.size()); ++at)
    askForSortKey(records[slots[inRuns[at]].record]);
  std::vector<KeyedRecord> run;
  for (std::size_t at = 0; at < inRuns.size();) {
    const std::size_t first = inRuns[at];
    run.clear();
    for (; at < inRuns.size() && slots[inRuns[at]].head == slots[first].head; ++at) {
      if (at + ahead < inRuns.size()) askForSortKey(records[slots[inRuns[at + ahead]].record]);
      const std::uint32_t record = slots[inRuns[at]].record;
      run.push_back(KeyedRecord{sortKeyOfText(records[record]), record});
    }
    std::sort(run.begin(), run.end(), less);
    for (std::size_t k = 0; k < run.size(); ++k) {
      ranking.sorted[first + k] = run[k].record;
      if (k > 0 && compareNames(run[k - 1].key, run[k].key) == 0) {
        ranking.keysDistinct = false;
        ranking.steps[first + k] = compareRests(records, run[k - 1], run[k]) != 0 ? newWhole : 0;
      }
    }
  }
  return ranking;
}

// A heap slot: the record's rank among the records in whole-record order (records equal
// when lower-cased sharing a rank) in the high half, and its index in the low half. Eight
// bytes a slot keep the heap small, and the choice between two children, the comparison
// made most, is a comparison of two high halves.
using HeapSlot = std::uint64_t;

std::uint32_t wholeRankOf(HeapSlot s) { return static_cast<std::uint32_t>(s >> 32); }
std::uint32_t recordOf(HeapSlot s) { return static_cast<std::uint32_t>(s); }

// Builds the heap, slots numbered from 1: inserting one slot at a time, each rising past
// parents with smaller name keys. The rising slot is held aside and written once where it
// stops, which leaves the same heap as exchanging it upwards step by step.
void build(std::vector<HeapSlot>& slots, const std::vector<std::uint32_t>& keyRanks) {
  HeapSlot* const s = slots.data();
  const auto key = [&keyRanks](HeapSlot slot) { return keyRanks[wholeRankOf(slot)]; };
  for (std::size_t k = 2; k < slots.size(); ++k) {
    const HeapSlot rising = s[k];
    const std::uint32_t risingKey = key(rising);
    std::size_t c = k;
    while (c > 1 && key(s[c / 2]) < risingKey) {
      s[c] = s[c / 2];
      c /= 2;
    }
    s[c] = rising;
  }
}

// Takes the heap apart: each round the top goes to the end and the last slot sinks from
// the top, past each child the whole-record comparison picks, as long as that child's name
// key is the larger. Name keys never grow down a path of picked children, so the slot
// stops at the same place when the path is first followed to a leaf, every picked child
// moving up, and the slot then rises back past those whose name keys are not larger than
// its own. That takes one comparison per level on the way down instead of two, and a short
// way back up, as a slot from the bottom of the heap nearly always belongs near the bottom
// again.
void takeApart(std::vector<HeapSlot>& slots, const std::vector<std::uint32_t>& keyRanks) {
  HeapSlot* const s = slots.data();
  const auto key = [&keyRanks](HeapSlot slot) { return keyRanks[wholeRankOf(slot)]; };
  for (std::size_t n = slots.size() - 1; n > 1;) {
    const HeapSlot sinking = s[n];
    const std::uint32_t sinkingKey = key(sinking);
    s[n] = s[1];
    --n;
    std::size_t c = 1;
    for (std::size_t j = 2; j <= n; j = 2 * c) {
      // The next level down asked for ahead of use: the lower levels of a full heap lie
      // outside the nearest caches.
      if (2 * j <= n) __builtin_prefetch(s + 2 * j);
      // Added, not branched on: which child wins is as good as random.
      if (j < n) j += wholeRankOf(s[j]) < wholeRankOf(s[j + 1]) ? 1 : 0;
      s[c] = s[j];
      c = j;
    }
    // The first step back up without a branch, since whether it is taken is as good as
    // random: the hole at c takes either its parent or the sinking slot, which a later
    // step overwrites if it rises further.
    const std::size_t p = c / 2;
    const HeapSlot parent = s[p];
    const bool rises = c > 1 && key(parent) <= sinkingKey;
    s[c] = rises ? parent : sinking;
    c = rises ? p : c;
    while (c > 1 && key(s[c / 2]) <= sinkingKey) {
      s[c] = s[c / 2];
      c /= 2;
    }
    s[c] = sinking;
  }
}

}  // namespace

// A plain loop the compiler turns into vector code.
void lowerInto(char* out, const char* in, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = lowerAsciiByte(in[i]);
}

int compareLowered(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(lowerAsciiByte(a[i]));
    const auto y = static_cast<unsigned char>(lowerAsciiByte(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

RecordSorter::RecordSorter(std::size_t count) {
  records_.reserve(count);
  heads_.reserve(count);
}

void RecordSorter::add(std::string_view record) {
  heads_.push_back(packedWord(record, 0));
  records_.push_back(record);
}

void RecordSorter::addRun(const char* first, std::size_t count, std::size_t length) {
  for (std::size_t i = 0; i < count; ++i) add(std::string_view(first + i * length, length));
}

// The records' indices in sorted order. The heap decides only the order of records with
// equal name keys: when no two keys are equal, ascending key order is the one result any
// sort can give, and ranking the records has already reached it.
std::vector<std::uint32_t> RecordSorter::order() const {
  Ranking ranking = rankRecords(records_, heads_);
  if (ranking.keysDistinct) return std::move(ranking.sorted);
  const std::size_t count = records_.size();
  // Slots carry whole-record ranks; keyRanks gives the name key rank of each.
  std::vector<std::uint32_t> keyRanks(count);
  std::vector<HeapSlot> slots(count + 1);
  std::uint32_t whole = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && (ranking.steps[i] & newWhole) != 0) {
      ++whole;
      keyRanks[whole] = keyRanks[whole - 1] + ((ranking.steps[i] & newName) != 0 ? 1 : 0);
    }
    slots[ranking.sorted[i] + 1] = HeapSlot{whole} << 32 | ranking.sorted[i];
  }
  build(slots, keyRanks);
  takeApart(slots, keyRanks);
  std::vector<std::uint32_t> out(count);
  for (std::size_t k = 1; k < slots.size(); ++k) out[k - 1] = recordOf(slots[k]);
  return out;
}

}  // namespace wren
