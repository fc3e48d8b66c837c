// The area-code table WRENAREA.TXT as the lookup lists it: entries of at most 80 bytes of a
// line each, an empty line one entry, with no limit on their number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

class AreaTable {
 public:
  // Lines end at CR LF, CR or LF; the last line needs no end. Any byte may occur.
  explicit AreaTable(std::string_view text);
  // The table as the named file holds it now.
  static AreaTable fromFile(const std::string& name);

  // Entries are numbered from 1. The index is built only as far as it is asked for, so the
  // first screen of a large table shows without a pass over all of it.
  bool has(int entry) {
    return entry >= 1 && (entry <= indexed() || indexUpTo(entry));
  }
  // The number of entries: the whole table is indexed.
  int size() {
    indexUpTo(-1);
    return indexed();
  }
  // From the entry's first byte to the end of its line; the entry must exist (has()).
  std::string_view text(int entry) const {
    const Entry& e = entries_[static_cast<std::size_t>(entry - 1)];
    return std::string_view(text_.get() + e.start, e.end - e.start);
  }

  // The entries whose text from its 26th character on holds `upper` (a text in upper case)
  // when read in upper case, in order, with the position (from 1) of its first occurrence in
  // the whole entry. An empty text is held by every entry of 26 characters or more.
  struct CityMatch {
    int entry;
    std::size_t position;
  };
  std::vector<CityMatch> cityMatches(const std::string& upper);
  // The first entry whose first 14 characters, in upper case and without trailing blanks,
  // hold `upper`; 0 when none does. An empty text is held by any of them that is not blank.
  int firstState(const std::string& upper);

 private:
  friend struct TablePass;  // the passes over the table's bytes

  struct Entry {
    std::size_t start;
    std::size_t end;
  };
  // A line shows as entries of 80 bytes each; the last two of every 80 are never shown.
  static constexpr std::size_t entryStride = 80;

  int indexed() const { return static_cast<int>(count_); }
  // Indexes lines until `entry` entries exist (all of them for -1); whether it does.
  bool indexUpTo(int entry);
  // Makes room for at least `more` entries after the last one.
  void makeRoom(std::size_t more);
  [[gnu::noinline, gnu::cold]] void growRoom(std::size_t more);
  // Adds the entries of a line longer than one entry, and leaves room for a block's more.
  [[gnu::noinline]] void addLongLine(std::size_t start, std::size_t end);
  // The first place from `from` on where `upper` stands read in upper case, or none; the
  // index takes up the lines on the way, as far as the block where it stands.
  std::size_t nextOccurrence(std::size_t from, std::string_view upper);

  // The bytes are read straight into a buffer of their own: a string would first fill as
  // much again with zeros, for a table that is often read whole only to show one screen.
  AreaTable(std::unique_ptr<char[]> text, std::size_t size);
  void startIndex();

  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  // Written a block of lines at a time into room made before the block: a list that looked
  // for room at every line would be much of the index's work.
  std::unique_ptr<Entry[]> entries_;
  std::size_t count_ = 0;
  std::size_t room_ = 0;
  std::size_t scanned_ = 0;  // where the next line to index starts
};

}  // namespace wren
