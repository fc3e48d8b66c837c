// A card file read from start to end, a stretch of records at a time, without opening it
// for writing or creating it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace wren::contacts {

class CardFileReader {
 public:
  // Raises PlatformError when the file cannot be opened for reading.
  explicit CardFileReader(const std::string& path);

  int cardCount() const { return count_; }
  // The next stretch of whole records back to back, a last partial record filled up with
  // spaces; empty at the end. Valid until the next call.
  std::string_view nextStretch();

 private:
  FileHandle file_;
  int count_ = 0;
  int next_ = 0;
  std::vector<char> buffer_;
};

}  // namespace wren::contacts
