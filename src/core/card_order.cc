#include "core/card_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "core/main_screen.h"
#include "platform/error.h"
#include "screen/primitives.h"

namespace wren {

namespace {

constexpr std::size_t nameKeyLength = 32;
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

// A lower-cased name key packed big-endian, so that integer order is bytewise order. A key
// shorter than 32 bytes is padded with zero bytes and told apart by its length, which orders
// exactly as the unpadded texts would.
struct PackedKey {
  std::array<std::uint64_t, 4> words;
  std::uint32_t length;
};

PackedKey packKey(std::string_view record) {
  char lower[nameKeyLength] = {};
  PackedKey k{};
  k.length = static_cast<std::uint32_t>(std::min(record.size(), nameKeyLength));
  lowerInto(lower, record.data(), k.length);
  for (std::size_t w = 0; w < k.words.size(); ++w) {
    std::uint64_t word;
    std::memcpy(&word, lower + 8 * w, 8);
    k.words[w] = bigEndian(word);
  }
  return k;
}

// One heap slot: the first eight key bytes, which nearly always decide, and the record's
// place in the table. Sixteen bytes a slot keep a full heap inside the cache.
struct HeapSlot {
  std::uint64_t head;
  std::uint32_t record;
};

class Heap {
 public:
  // Room for `count` records of the table, added one by one with add().
  Heap(const SortTable& table, std::size_t count) : table_(table) {
    keys_.reserve(count);
    slots_.reserve(count);
  }
  // Takes the key of table record number size(); best done while the record is still in the
  // cache from loading.
  void add(std::string_view record) {
    keys_.push_back(packKey(record));
    slots_.push_back(HeapSlot{keys_.back().words[0], static_cast<std::uint32_t>(slots_.size())});
  }

  std::size_t size() const { return slots_.size(); }
  // Slots are numbered from 1, as the sift steps count them.
  HeapSlot& slot(std::size_t k) { return slots_[k - 1]; }
  void exchange(std::size_t a, std::size_t b) { std::swap(slot(a), slot(b)); }
  bool keyLess(std::size_t a, std::size_t b) {
    const HeapSlot& x = slot(a);
    const HeapSlot& y = slot(b);
    if (x.head != y.head) return x.head < y.head;
    return compareTails(x.record, y.record) < 0;
  }
  // Whole lower-cased records; the name keys are their first 32 bytes, so only equal keys
  // of full length need the rest of the records.
  bool wholeLess(std::size_t a, std::size_t b) {
    const HeapSlot& x = slot(a);
    const HeapSlot& y = slot(b);
    if (x.head != y.head) return x.head < y.head;
    const int byKey = compareTails(x.record, y.record);
    if (byKey != 0 || keys_[x.record].length < nameKeyLength) return byKey < 0;
    return compareLowered(std::string_view(table_[x.record]).substr(nameKeyLength),
                          std::string_view(table_[y.record]).substr(nameKeyLength)) < 0;
  }
  const std::vector<HeapSlot>& slots() const { return slots_; }
  // Asks for the slots from k on (the next level down, four to a cache line) ahead of use:
  // the lower levels of a full heap lie outside the nearest caches.
  void prefetchChildren(std::size_t k) const {
    if (k <= slots_.size()) __builtin_prefetch(slots_.data() + (k - 1));
  }

 private:
  // The key comparison past the first eight bytes.
  int compareTails(std::uint32_t a, std::uint32_t b) const {
    const PackedKey& x = keys_[a];
    const PackedKey& y = keys_[b];
    for (std::size_t w = 1; w < x.words.size(); ++w)
      if (x.words[w] != y.words[w]) return x.words[w] < y.words[w] ? -1 : 1;
    if (x.length == y.length) return 0;
    return x.length < y.length ? -1 : 1;
  }

  const SortTable& table_;
  std::vector<PackedKey> keys_;
  std::vector<HeapSlot> slots_;
};

// Puts the records into heap slot order. Full-length records have their bytes moved along
// the permutation's cycles, so each string keeps the memory it was given when loaded, in
// load order: the rewrite and the release of the table then walk memory in order instead
// of jumping, which on a full file costs more than the sort itself. The reads along a cycle
// are prefetched a few records ahead, since each lands somewhere random.
void applyOrder(SortTable& table, const std::vector<HeapSlot>& slots) {
  const bool allFull = std::all_of(table.begin(), table.end(), [](const std::string& r) {
    return r.size() == static_cast<std::size_t>(cardRecordLength);
  });
  if (!allFull) {
    SortTable ordered;
    ordered.reserve(table.size());
    for (const HeapSlot& s : slots) ordered.push_back(std::move(table[s.record]));
    table.swap(ordered);
    return;
  }
  constexpr std::size_t ahead = 8;
  constexpr std::size_t done = ~std::uint32_t{0};
  std::vector<std::uint32_t> source(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) source[i] = slots[i].record;
  char held[cardRecordLength];
  for (std::size_t start = 0; start < source.size(); ++start) {
    if (source[start] == done || source[start] == start) continue;
    std::memcpy(held, table[start].data(), cardRecordLength);
    std::size_t scout = start;
    for (std::size_t k = 0; k < ahead && source[scout] != start; ++k) scout = source[scout];
    std::size_t to = start;
    for (;;) {
      if (source[scout] != start && source[scout] != done) {
        scout = source[scout];
        const char* p = table[scout].data();
        for (int line = 0; line < cardRecordLength; line += 64) __builtin_prefetch(p + line);
      }
      const std::size_t from = source[to];
      source[to] = static_cast<std::uint32_t>(done);
      if (from == start) {
        std::memcpy(table[to].data(), held, cardRecordLength);
        break;
      }
      std::memcpy(table[to].data(), table[from].data(), cardRecordLength);
      to = from;
    }
  }
}

// A card buffer from a whole record; the common full-length case as one fixed-size copy.
CardRecord recordFrom(const std::string& whole) {
  if (whole.size() != cardRecordLength) return CardRecord::fromWhole(whole);
  CardRecord card;
  std::memcpy(card.data(), whole.data(), cardRecordLength);
  return card;
}

// Steps 5 and 6 of the sort on a heap holding every record of the table, then the table put
// into the resulting order.
void sortHeap(Heap& heap, SortTable& table) {
  const std::size_t count = heap.size();
  // Build by inserting one slot at a time, each rising past smaller parents.
  for (std::size_t k = 1; k <= count; ++k) {
    std::size_t c = k;
    while (c > 1) {
      const std::size_t p = c / 2;
      if (!heap.keyLess(p, c)) break;
      heap.exchange(p, c);
      c = p;
    }
  }
  // Take it apart: the top goes to the end, the new top sinks. The child choice compares
  // whole records, the sinking compares names; with equal names this decides their order.
  std::size_t n = count;
  while (n > 1) {
    heap.exchange(1, n);
    --n;
    std::size_t i = 1;
    std::size_t j = 2;
    while (j <= n) {
      heap.prefetchChildren(2 * j);
      // Added, not branched on: which child wins is as good as random.
      if (j < n) j += heap.wholeLess(j, j + 1) ? 1 : 0;
      if (!heap.keyLess(i, j)) break;
      heap.exchange(i, j);
      i = j;
      j = 2 * i;
    }
  }
  applyOrder(table, heap.slots());
}

}  // namespace

bool nameKeyLess(std::string_view a, std::string_view b) {
  return compareLowered(a.substr(0, nameKeyLength), b.substr(0, nameKeyLength)) < 0;
}

bool wholeRecordLess(std::string_view a, std::string_view b) { return compareLowered(a, b) < 0; }

void heapSortRecords(SortTable& table) {
  Heap heap(table, table.size());
  for (const std::string& record : table) heap.add(record);
  sortHeap(heap, table);
}

void sortCards(Program& program, SortTable& table, std::size_t storeCapacity) {
  Host& host = program.host;
  setColour(host, 12, 1);
  program.cardCount = program.cardFile.countCards();
  const int count = program.cardCount;
  if (count > 1) printAt(host, 25, 2, "SORTING RECORDS");

  // The records must fit the text store. Checking before loading rather than part way
  // through changes nothing the user could see: nothing is written before the whole sort.
  const std::size_t needed = static_cast<std::size_t>(count) * cardRecordLength;
  if (needed > storeCapacity)
    throw PlatformError(err::outOfStringSpace,
                        "sort: " + std::to_string(count) + " cards do not fit the text store");
  try {
    table.clear();
    table.reserve(static_cast<std::size_t>(count));
    Heap heap(table, static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
      table.push_back(program.cardFile.readCard(i).whole());
      heap.add(table.back());
    }
    if (count <= 1) return;
    sortHeap(heap, table);
  } catch (const std::bad_alloc&) {
    SortTable().swap(table);
    throw PlatformError(err::outOfStringSpace, "sort: out of memory loading the cards");
  }

  for (int i = 1; i <= count; ++i) {
    program.card = recordFrom(table[static_cast<std::size_t>(i - 1)]);
    program.cardFile.writeCard(i, program.card);
  }
  // A full disk must show up while the command still runs, not at some later read.
  program.cardFile.flush();

  std::size_t held = 0;
  for (const std::string& record : table) held += record.size();
  const std::size_t roomLeft = storeCapacity > held ? storeCapacity - held : 0;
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
  for (int i = 1; i <= count; ++i) {
    const CardRecord card = program.cardFile.readCard(i);
    lowerInto(entries.data() + static_cast<std::size_t>(i - 1) * width, card.data(), width);
  }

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
