#include "core/card_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "core/main_screen.h"
#include "platform/error.h"
#include "screen/primitives.h"

namespace wren {

namespace {

constexpr std::size_t nameKeyLength = 32;
constexpr std::size_t recordBytes = SortTable::recordBytes;
// The width of the message place on row 23.
constexpr std::size_t messageWidth = 28;

unsigned char lowerByte(unsigned char c) {
  return static_cast<unsigned char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
}

// Lower-cases a run of bytes; a plain loop the compiler turns into vector code.
void lowerInto(char* out, const char* in, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<char>(lowerByte(static_cast<unsigned char>(in[i])));
}

// Three-way comparison of two texts as if both were lower-cased first.
int compareLowered(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = lowerByte(static_cast<unsigned char>(a[i]));
    const unsigned char y = lowerByte(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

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

// The first eight bytes of a text's name key as a number in their order: lower-cased, most
// significant byte first, zero bytes past the end of a shorter text. Two texts whose heads
// differ compare as their heads do, both by name key and by whole record.
std::uint64_t keyHead(std::string_view text) {
  char bytes[8] = {};
  if (text.size() >= 8)
    std::memcpy(bytes, text.data(), 8);
  else
    std::memcpy(bytes, text.data(), text.size());
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return bigEndian(lowerWord(word));
}

// One slot of the sort: the head of the record's name key, which nearly always decides, and
// the record's index. Sixteen bytes a slot keep a full heap inside the cache.
struct SortSlot {
  std::uint64_t head;
  std::uint32_t record;
};

// Puts records in the order the card file's heap sort gives them: a heap built by inserting
// one record at a time, by name key, then taken apart from the top.
class RecordSorter {
 public:
  // Room for count records, added one by one with add().
  explicit RecordSorter(std::size_t count) {
    records_.reserve(count);
    slots_.reserve(count + 1);
    slots_.push_back(SortSlot{});
  }

  // Takes the next record, whose bytes must stay in place until order() has run; best done
  // while they are still in the cache from loading.
  void add(std::string_view record) {
    slots_.push_back(SortSlot{keyHead(record), static_cast<std::uint32_t>(records_.size())});
    records_.push_back(record);
  }

  // The records' indices in sorted order. The heap decides only the order of records with
  // equal name keys: when no two keys are equal, ascending key order is the one result any
  // sort can give, and a radix sort reaches it several times faster than the heap.
  std::vector<std::uint32_t> order() {
    if (!sortDistinctKeys()) {
      build();
      takeApart();
    }
    std::vector<std::uint32_t> out(records_.size());
    for (std::size_t k = 1; k < slots_.size(); ++k) out[k - 1] = slots_[k].record;
    return out;
  }

 private:
  // Puts the slots in ascending name key order and gives true when no two keys are equal;
  // otherwise leaves them in the order they were added and gives false. A stable radix sort
  // on the heads, eleven bits a pass from the lowest, then each run of equal heads ordered
  // by whole keys.
  bool sortDistinctKeys() {
    constexpr int digitBits = 11;
    constexpr int passes = (64 + digitBits - 1) / digitBits;
    constexpr std::size_t buckets = std::size_t{1} << digitBits;
    const std::span<SortSlot> slots(slots_.data() + 1, records_.size());
    const auto digit = [](const SortSlot& s, int pass) {
      return static_cast<std::size_t>(s.head >> (pass * digitBits)) & (buckets - 1);
    };
    std::vector<std::uint32_t> counts(passes * buckets);
    for (const SortSlot& s : slots)
      for (int pass = 0; pass < passes; ++pass) ++counts[pass * buckets + digit(s, pass)];
    std::vector<SortSlot> spare(slots.size());
    SortSlot* from = slots.data();
    SortSlot* to = spare.data();
    for (int pass = 0; pass < passes && !slots.empty(); ++pass) {
      std::uint32_t* const next = counts.data() + pass * buckets;
      // A digit every head shares orders nothing.
      if (next[digit(from[0], pass)] == slots.size()) continue;
      std::uint32_t at = 0;
      for (std::size_t b = 0; b < buckets; ++b) at += std::exchange(next[b], at);
      for (std::size_t i = 0; i < slots.size(); ++i) to[next[digit(from[i], pass)]++] = from[i];
      std::swap(from, to);
    }
    if (from != slots.data()) std::copy(from, from + slots.size(), slots.data());

    const auto less = [this](const SortSlot& x, const SortSlot& y) {
      return nameKeyLess(records_[x.record], records_[y.record]);
    };
    for (std::size_t first = 0; first < slots.size();) {
      std::size_t end = first + 1;
      while (end < slots.size() && slots[end].head == slots[first].head) ++end;
      if (end - first > 1) std::sort(slots.begin() + first, slots.begin() + end, less);
      for (std::size_t i = first + 1; i < end; ++i) {
        if (less(slots[i - 1], slots[i])) continue;
        // Two equal keys: back to the order of adding, for the heap.
        for (const SortSlot& s : slots) spare[s.record] = s;
        std::copy(spare.begin(), spare.end(), slots.begin());
        return false;
      }
      first = end;
    }
    return true;
  }

  // Builds the heap, slots numbered from 1: inserting one slot at a time, each rising past
  // parents with smaller name keys. The rising slot is held aside and written once where it
  // stops, which leaves the same heap as exchanging it upwards step by step.
  void build() {
    SortSlot* const s = slots_.data();
    for (std::size_t k = 2; k < slots_.size(); ++k) {
      const SortSlot rising = s[k];
      std::size_t c = k;
      while (c > 1 && keyLess(s[c / 2], rising)) {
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
  void takeApart() {
    SortSlot* const s = slots_.data();
    for (std::size_t n = slots_.size() - 1; n > 1;) {
      const SortSlot sinking = s[n];
      s[n] = s[1];
      --n;
      std::size_t c = 1;
      for (std::size_t j = 2; j <= n; j = 2 * c) {
        // The next level down, four slots to a cache line, asked for ahead of use: the lower
        // levels of a full heap lie outside the nearest caches.
        if (2 * j <= n) __builtin_prefetch(s + 2 * j);
        // Added, not branched on: which child wins is as good as random.
        if (j < n) j += wholeLess(s[j], s[j + 1]) ? 1 : 0;
        s[c] = s[j];
        c = j;
      }
      // The first step back up without a branch, since whether it is taken is as good as
      // random: the hole at c takes either its parent or the sinking slot, which a later
      // step overwrites if it rises further.
      const std::size_t p = c / 2;
      const SortSlot parent = s[p];
      const bool rises = c > 1 && !keyLess(sinking, parent);
      s[c] = rises ? parent : sinking;
      c = rises ? p : c;
      while (c > 1 && !keyLess(sinking, s[c / 2])) {
        s[c] = s[c / 2];
        c /= 2;
      }
      s[c] = sinking;
    }
  }

  bool keyLess(const SortSlot& x, const SortSlot& y) const {
    if (x.head != y.head) [[likely]]
      return x.head < y.head;
    return nameKeyLess(records_[x.record], records_[y.record]);
  }
  bool wholeLess(const SortSlot& x, const SortSlot& y) const {
    if (x.head != y.head) [[likely]]
      return x.head < y.head;
    return wholeRecordLess(records_[x.record], records_[y.record]);
  }

  std::vector<std::string_view> records_;
  // The heap's slots; slots_[0] is unused.
  std::vector<SortSlot> slots_;
};

// Moves the records of the table so that slot i + 1 receives the one from slot
// order[i] + 1. They travel along the permutation's cycles inside the one block, which needs
// no second block of the table's size; as each read lands somewhere random, the records a
// few steps further along a cycle are asked for early.
void applyOrder(SortTable& table, std::vector<std::uint32_t> order) {
  constexpr std::uint32_t placed = ~std::uint32_t{0};
  constexpr std::size_t ahead = 16;
  char* const base = table.data();
  const auto record = [base](std::size_t slot) { return base + slot * recordBytes; };
  const auto askFor = [&](std::size_t slot) {
    for (std::size_t line = 0; line < recordBytes; line += 64)
      __builtin_prefetch(record(slot) + line);
  };
  char held[recordBytes];
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == placed || order[start] == start) continue;
    std::memcpy(held, record(start), recordBytes);
    std::size_t scout = start;
    for (std::size_t k = 0; k < ahead && order[scout] != start; ++k) {
      scout = order[scout];
      askFor(scout);
    }
    for (std::size_t to = start;;) {
      if (order[scout] != start && order[scout] != placed) {
        scout = order[scout];
        askFor(scout);
      }
      const std::size_t from = order[to];
      order[to] = placed;
      if (from == start) {
        std::memcpy(record(to), held, recordBytes);
        break;
      }
      std::memcpy(record(to), record(from), recordBytes);
      to = from;
    }
  }
}

// Reads every card into the table a stretch at a time, each stretch handed to the sorter
// while it is still in the cache.
void loadCards(CardFile& file, SortTable& table, RecordSorter& sorter) {
  constexpr std::size_t stretch = 1024;
  for (std::size_t first = 0; first < table.size(); first += stretch) {
    const std::size_t count = std::min(stretch, table.size() - first);
    file.readCards(static_cast<int>(first + 1), static_cast<int>(count),
                   table.data() + first * recordBytes);
    for (std::size_t i = first; i < first + count; ++i) sorter.add(table[i]);
  }
}

}  // namespace

void SortTable::reset(std::size_t count) {
  clear();
  if (count == 0) return;
  // Left unset: every byte is about to be read in or copied over.
  records_ = std::make_unique_for_overwrite<char[]>(count * recordBytes);
  count_ = count;
}

bool nameKeyLess(std::string_view a, std::string_view b) {
  return compareLowered(a.substr(0, nameKeyLength), b.substr(0, nameKeyLength)) < 0;
}

bool wholeRecordLess(std::string_view a, std::string_view b) { return compareLowered(a, b) < 0; }

std::vector<std::uint32_t> heapSortOrder(std::span<const std::string_view> records) {
  RecordSorter sorter(records.size());
  for (const std::string_view record : records) sorter.add(record);
  return sorter.order();
}

void sortCards(Program& program, SortTable& table, std::size_t storeCapacity) {
  Host& host = program.host;
  setColour(host, 12, 1);
  program.cardCount = program.cardFile.countCards();
  const int count = program.cardCount;
  if (count > 1) printAt(host, 25, 2, "SORTING RECORDS");

  // The records must fit the text store. Checking before loading rather than part way
  // through changes nothing the user could see: nothing is written before the whole sort.
  const std::size_t needed = static_cast<std::size_t>(count) * recordBytes;
  if (needed > storeCapacity)
    throw PlatformError(err::outOfStringSpace,
                        "sort: " + std::to_string(count) + " cards do not fit the text store");
  try {
    table.reset(static_cast<std::size_t>(count));
    RecordSorter sorter(table.size());
    loadCards(program.cardFile, table, sorter);
    if (count <= 1) return;
    applyOrder(table, sorter.order());
  } catch (const std::bad_alloc&) {
    table.clear();
    throw PlatformError(err::outOfStringSpace, "sort: out of memory loading the cards");
  }

  program.card = CardRecord::fromBytes(table[table.size() - 1].data());
  program.cardFile.writeCards(1, count, table.data());

  const std::size_t roomLeft = storeCapacity - needed;
  if (roomLeft < textStoreLowWater) {
    printAt(host, 23, 52, "Split File with Tallyrun");
    pause(host, 6);
    printAt(host, 23, 52, std::string(messageWidth, ' '));
  }

  setColour(host, 11, 1);
  printAt(host, 25, 2, std::string(15, ' '));
}

void locateCard(Program& program, const std::string& lookupKey) {
  Host& host = program.host;
  program.cardCount = program.cardFile.countCards();
  const int count = program.cardCount;
  // An entry cannot be longer than a record; a longer key simply matches nothing.
  const std::size_t width = std::min<std::size_t>(lookupKey.size(), cardRecordLength);

  // One contiguous look-up table: entry i starts at byte (i - 1) * width.
  std::string entries;
  try {
    entries.resize(static_cast<std::size_t>(count) * width);
  } catch (const std::bad_alloc&) {
    throw PlatformError(err::outOfStringSpace, "look-up: out of memory");
  }
  for (int i = 1; i <= count; ++i)
    lowerInto(entries.data() + static_cast<std::size_t>(i - 1) * width,
              program.cardFile.viewCard(i).data(), width);

  const std::string_view key(lookupKey);
  int lo = 1;
  int hi = count;
  while (hi >= lo) {
    const int mid = lo + (hi - lo) / 2;
    const std::string_view entry(entries.data() + static_cast<std::size_t>(mid - 1) * width, width);
    // char_traits<char> compares as unsigned bytes.
    const int order = entry.compare(key);
    if (order == 0) {
      program.currentCard = mid;
      printAt(host, 23, 52, std::string(messageWidth, ' '));
      program.card = program.cardFile.readCard(mid);
      showCard(program);
      return;
    }
    if (order < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }

  setColour(host, 12, 1);
  printAt(host, 23, 52, "Name not on list");
  pause(host, 3);
  printAt(host, 23, 52, std::string(messageWidth, ' '));
  program.card = program.cardFile.readCard(program.currentCard);
}

}  // namespace wren
