// The lines of a contacts source, read a stretch at a time so that a large export never sits
// in memory whole, with the oddities of files from elsewhere smoothed over: a byte-order mark,
// any of CR LF, LF or CR ending a line, and lines too long to keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "contacts/byte_scan.h"

namespace wren::contacts {

class SourceText {
 public:
  // Fills a buffer with the next bytes of the source; 0 at its end.
  using Fill = std::function<std::size_t(char* out, std::size_t room)>;

  // Lines longer than longestLine keep their first longestLine bytes; the rest is passed over
  // without being held.
  explicit SourceText(Fill fill, std::size_t longestLine = defaultLongestLine);
  // The file's bytes; raises PlatformError when it cannot be opened.
  static SourceText fromFile(const std::string& path,
                             std::size_t longestLine = defaultLongestLine);
  // A text in memory, which must outlive the reader.
  static SourceText fromText(std::string_view text,
                             std::size_t longestLine = defaultLongestLine);

  // The next line without its line end; false at the end. The line stays valid through
  // the call after, so that a reader looking one line ahead need not copy each line.
  bool next(std::string_view& line) {
    // Nearly every line lies whole in the stretch, ended there, and is handed out from it
    // here; the rest (the first line, a line across stretches, a long one, the LF of a CR
    // LF at a stretch's end) take the long way.
    if (started_ && !afterCarriageReturn_ && at_ < size_) {
      const char* const from = buffer_.get() + at_;
      const char* const end = buffer_.get() + size_;
      const char* const stop = bytes::lineEnd(from, end);
      const auto length = static_cast<std::size_t>(stop - from);
      if (stop != end && length <= longestLine_) {
        at_ += length + 1;
        if (*stop == '\r') {
          if (at_ < size_ && buffer_[at_] == '\n')
            ++at_;
          else
            afterCarriageReturn_ = true;
        }
        cut_ = false;
        ++lineNumber_;
        line = std::string_view(from, length);
        return true;
      }
    }
    return nextAcross(line);
  }
  // The number of the line last returned, from 1.
  int lineNumber() const { return lineNumber_; }
  // Whether the line last returned was cut to longestLine.
  bool lineCut() const { return cut_; }

  static constexpr std::size_t defaultLongestLine = 1 << 20;

 private:
  bool refill();
  bool nextAcross(std::string_view& line);

  Fill fill_;
  std::size_t longestLine_;
  std::unique_ptr<char[]> buffer_;
  // The stretch before, where the line last returned may lie.
  std::unique_ptr<char[]> previous_;
  // Whether this call has moved to the other stretch already.
  bool swapped_ = false;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
  bool ended_ = false;
  bool started_ = false;
  // A CR ended the last line: a LF right after it belongs to the same line end.
  bool afterCarriageReturn_ = false;
  // A line put together across stretches, or cut, in one of two strings taken in turn: the
  // line of the call before must stay valid through this one. (Swapping them would move a
  // short line's bytes, which lie inside the string.)
  std::string lines_[2];
  int current_ = 0;
  int lineNumber_ = 0;
  bool cut_ = false;
};

}  // namespace wren::contacts
