// The area-code table WRENAREA.TXT as the lookup lists it: entries of at most 80 bytes of a
// line each, an empty line one entry, with no limit on their number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

class AreaTable {
 public:
  // Lines end at CR LF, CR or LF; the last line needs no end. Any byte may occur.
  explicit AreaTable(std::string text);

  // Entries are numbered from 1.
  int size() const { return static_cast<int>(entries_.size()); }
  bool has(int entry) const { return entry >= 1 && entry <= size(); }
  // From the entry's first byte to the end of its line.
  std::string_view text(int entry) const {
    const Entry& e = entries_[static_cast<std::size_t>(entry - 1)];
    return std::string_view(text_).substr(e.start, e.end - e.start);
  }

 private:
  struct Entry {
    std::size_t start;
    std::size_t end;
  };
  std::string text_;
  std::vector<Entry> entries_;
};

}  // namespace wren
