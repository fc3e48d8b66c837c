#include "core/card_order.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/main_screen.h"
#include "core/program.h"
#include "core/record_sorter.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

namespace {

constexpr std::size_t nameKeyLength = 32;
constexpr std::size_t recordBytes = SortTable::recordBytes;
// The width of the message place on row 23.
constexpr std::size_t messageWidth = 28;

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
    char* const records = table.data() + first * recordBytes;
    file.readCards(static_cast<int>(first + 1), static_cast<int>(count), records);
    sorter.addRun(records, count, recordBytes);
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
  // A partial last record (a file from elsewhere) is sorted as a card of its bytes and
  // spaces, so that rewriting the file loses none of them.
  const int count = program.cardCount > 1 ? static_cast<int>(program.cardFile.recordsHeld())
                                          : program.cardCount;
  if (count > 1) {
    printAt(host, 25, 2, "SORTING RECORDS");
    // A sort waits for no key, so nothing else would show the notice before it is erased.
    host.flush();
  }
  // The sorted file is written anew beside the old one, which would get round a card file
  // the user write-protected.
  if (count > 1 && program.cardFile.isReadOnly())
    throw PlatformError(err::permissionDenied,
                        "write " + program.cardFile.name() + ": write-protected");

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
  // Written in place, a sort stopped part-way would leave some cards twice and others not at
  // all; the card file's name holds the whole old order until the new one is on the disk.
  program.cardFile.replaceAll(table.data(), count);
  program.cardCount = program.cardFile.countCards();

  const std::size_t roomLeft = storeCapacity - needed;
  if (roomLeft < textStoreLowWater) {
    printAt(host, 23, 52, "Split File with Tallyrun");
    pause(host, 6);
    printAt(host, 23, 52, std::string(messageWidth, ' '));
  }

  setColour(host, 11, 1);
  printAt(host, 25, 2, std::string(15, ' '));
}

namespace {

// The longest fixed run lowerPrefixes copies; a look-up table needs this much slack.
constexpr std::size_t longestRun = 64;

// Lowers the first width bytes of each of the first count cards into out, back to back. A
// key is short, and a loop over a handful of bytes a card costs more than the read of the
// file; so each card gives a fixed run of bytes, lowered and stored in vector registers,
// and the next card's entry overwrites what the run overhangs its own.
template <std::size_t run>
void lowerRuns(CardFile& file, int count, std::size_t width, char* out) {
  static_assert(run <= longestRun && run <= cardRecordLength);
  for (int i = 1; i <= count; ++i, out += width) {
    const char* const in = file.viewCard(i).data();
    char lowered[run];
    for (std::size_t k = 0; k < run; ++k) lowered[k] = lowerAsciiByte(in[k]);
    std::memcpy(out, lowered, run);
  }
}

void lowerPrefixes(CardFile& file, int count, std::size_t width, char* out) {
  if (width <= 16) return lowerRuns<16>(file, count, width, out);
  if (width <= 32) return lowerRuns<32>(file, count, width, out);
  if (width <= 64) return lowerRuns<64>(file, count, width, out);
  for (int i = 1; i <= count; ++i, out += width) lowerInto(out, file.viewCard(i).data(), width);
}

}  // namespace

void locateCard(Program& program, const std::string& lookupKey) {
  Host& host = program.host;
  program.cardCount = program.cardFile.countCards();
  const int count = program.cardCount;
  // An entry cannot be longer than a record; a longer key simply matches nothing.
  const std::size_t width = std::min<std::size_t>(lookupKey.size(), cardRecordLength);

  // One contiguous look-up table: entry i starts at byte (i - 1) * width, and a run of slack
  // past the last entry takes the overhang of the fixed-length copies.
  std::string entries;
  try {
    entries.resize(static_cast<std::size_t>(count) * width + longestRun);
  } catch (const std::bad_alloc&) {
    throw PlatformError(err::outOfStringSpace, "look-up: out of memory");
  }
  lowerPrefixes(program.cardFile, count, width, entries.data());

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
