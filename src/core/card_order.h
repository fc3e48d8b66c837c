// Keeping the card file in name order: the heap sort after every change, and the binary search
// that finds a card again by the beginning of its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardfile/card_record.h"

namespace wren {

struct Program;

// The sort table: one whole 208-byte record per slot, all back to back in one block, so that
// the file is loaded in a few large transfers and written back in one. A command provides it
// (constructs it) before sortCards and releases it (destroys it) afterwards; after sortCards,
// table[i - 1] holds the record now stored as card i, and table.size() == cardCount.
class SortTable {
 public:
  static constexpr std::size_t recordBytes = cardRecordLength;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The record in slot i + 1.
  std::string_view operator[](std::size_t i) const {
    return std::string_view(records_.get() + i * recordBytes, recordBytes);
  }
  // The records back to back, slot 1 first.
  const char* data() const { return records_.get(); }
  char* data() { return records_.get(); }
  // Releases the records held and makes room for count new ones, their bytes not yet set.
  // Raises std::bad_alloc when memory runs out (the table is then empty).
  void reset(std::size_t count);
  void clear() {
    records_.reset();
    count_ = 0;
  }

 private:
  std::unique_ptr<char[]> records_;
  std::size_t count_ = 0;
};

// The most cards the card commands let a file grow to; the sort itself takes more as long as
// the text store holds them.
inline constexpr int sortTableSlots = 32767;

// Bytes the program lets its in-memory texts take. Sized far above a full sort table
// (32,767 x 208 bytes, about 6.8 MB), so the "Split File with Tallyrun" advice and
// "OUT OF STRING SPACE" come only when memory really runs short.
inline constexpr std::size_t textStoreCapacity = std::size_t{64} * 1024 * 1024;

// Below this much room left in the text store after a sort, the user is advised to split the
// file.
inline constexpr std::size_t textStoreLowWater = 220;

// Name key order: the first 32 bytes lower-cased (A-Z only), compared unsigned bytewise.
bool nameKeyLess(std::string_view a, std::string_view b);
// Whole-record order: every byte lower-cased (A-Z only), compared unsigned bytewise, a
// beginning before the longer text.
bool wholeRecordLess(std::string_view a, std::string_view b);

// The order sortCards puts these texts in, records[0] being heap slot 1: entry i is the
// index of the text that ends up in slot i + 1. Texts of any length are ordered; equal names
// keep the order the heap gives them. Raises std::bad_alloc when memory runs out.
std::vector<std::uint32_t> heapSortOrder(std::span<const std::string_view> records);

// Sorts the open card file, showing "SORTING RECORDS" meanwhile. Recomputes cardCount; with
// two or more cards writes the sorted file anew and puts it in the old one's place
// (CardFile::replaceAll), so a stop at any moment leaves the whole old order or the whole
// new one, and leaves the last record written in the card buffer. With 0 or 1 card nothing
// is shown or written (the table still ends up holding the file's records). Raises
// PlatformError(outOfStringSpace) before anything is written when the records do not fit
// storeCapacity or memory runs out while loading them, and error 70 for a write-protected
// file. Leaves currentCard and the card display alone.
void sortCards(Program& program, SortTable& table, std::size_t storeCapacity = textStoreCapacity);

// Finds, by halving over the sorted file, a card whose record begins with lookupKey
// (already lower-cased by the caller) when lower-cased; makes it current and shows it. When
// none does, shows "Name not on list" for 3 seconds and reads the current card again.
void locateCard(Program& program, const std::string& lookupKey);

}  // namespace wren
