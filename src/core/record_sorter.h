// The order the card file's heap sort puts records in, reached without the heap whenever it
// cannot matter, and with a heap of plain integers when it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wren {

// Lower-cases (A to Z only) n bytes from in to out.
void lowerInto(char* out, const char* in, std::size_t n);

// Three-way comparison of two texts as if both were lower-cased (A to Z only) first,
// unsigned bytewise, a beginning before the longer text: below, at or above zero.
int compareLowered(std::string_view a, std::string_view b);

// Collects records one at a time and gives the order of the card file's heap sort: a heap
// built by inserting one record at a time, comparing name keys (the first 32 bytes,
// lower-cased), then taken apart from the top, the choice between two children comparing
// whole lower-cased records and every other step name keys.
class RecordSorter {
 public:
  // Room for count records, added one by one with add().
  explicit RecordSorter(std::size_t count);

  // Takes the next record, whose bytes must stay in place until order() has run; best done
  // while they are still in the cache from loading.
  void add(std::string_view record);
  // Takes the next count records, each length bytes, lying back to back from first: as
  // add() for each, in one call.
  void addRun(const char* first, std::size_t count, std::size_t length);

  // The records' indices, from 0 in the order added, in sorted order. Raises std::bad_alloc
  // when memory runs out.
  std::vector<std::uint32_t> order() const;

 private:
  std::vector<std::string_view> records_;
  // The first eight bytes of each name key, lower-cased, as numbers in their order.
  std::vector<std::uint64_t> heads_;
};

}  // namespace wren
