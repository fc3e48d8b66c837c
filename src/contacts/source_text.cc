#include "contacts/source_text.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

#include "contacts/byte_scan.h"
#include "platform/files/files.h"

namespace wren::contacts {

namespace {

constexpr std::size_t stretch = 256 * 1024;

}  // namespace

SourceText::SourceText(Fill fill, std::size_t longestLine)
    : fill_(std::move(fill)),
      longestLine_(longestLine),
      buffer_(std::make_unique_for_overwrite<char[]>(stretch)),
      previous_(std::make_unique_for_overwrite<char[]>(stretch)) {}

SourceText SourceText::fromFile(const std::string& path, std::size_t longestLine) {
  auto file = std::make_shared<FileHandle>();
  file->open(path, O_RDONLY);
  auto offset = std::make_shared<std::int64_t>(0);
  return SourceText(
      [file, offset](char* out, std::size_t room) {
        const std::size_t got = file->readAt(*offset, out, room);
        *offset += static_cast<std::int64_t>(got);
        return got;
      },
      longestLine);
}

SourceText SourceText::fromText(std::string_view text, std::size_t longestLine) {
  auto rest = std::make_shared<std::string_view>(text);
  return SourceText(
      [rest](char* out, std::size_t room) {
        const std::size_t n = std::min(room, rest->size());
        std::memcpy(out, rest->data(), n);
        rest->remove_prefix(n);
        return n;
      },
      longestLine);
}

bool SourceText::refill() {
  if (ended_) return false;
  // The line last returned may lie in this stretch: the next fills the other. Within one
  // call, the stretch being read is passed over whole and can be filled again.
  if (!swapped_) {
    buffer_.swap(previous_);
    swapped_ = true;
  }
  size_ = fill_(buffer_.get(), stretch);
  at_ = 0;
  if (size_ == 0) ended_ = true;
  return size_ > 0;
}

bool SourceText::nextAcross(std::string_view& line) {
  current_ = 1 - current_;
  std::string& assembled = lines_[current_];
  assembled.clear();
  swapped_ = false;
  cut_ = false;
  bool any = false;
  for (;;) {
    if (at_ == size_ && !refill()) break;
    if (!started_) {
      started_ = true;
      if (size_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) at_ = 3;
      continue;
    }
    if (afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      if (buffer_[at_] == '\n') {
        ++at_;
        continue;
      }
    }
    any = true;
    const char* const from = buffer_.get() + at_;
    const char* const end = buffer_.get() + size_;
    // A line ends at the first LF or CR.
    const char* const stop = bytes::lineEnd(from, end);
    const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(stop - from),
                                                   longestLine_ - std::min(longestLine_, assembled.size()));
    if (keep < static_cast<std::size_t>(stop - from)) cut_ = true;
    // A line lying whole in the buffer is handed out from there, without a copy.
    if (stop != end && assembled.empty() && !cut_) {
      at_ = static_cast<std::size_t>(stop - buffer_.get()) + 1;
      afterCarriageReturn_ = *stop == '\r';
      // The LF of a CR LF in the buffer is passed over now rather than on the next call.
      if (afterCarriageReturn_ && at_ < size_ && buffer_[at_] == '\n') {
        ++at_;
        afterCarriageReturn_ = false;
      }
      line = std::string_view(from, keep);
      ++lineNumber_;
      return true;
    }
    assembled.append(from, keep);
    at_ = static_cast<std::size_t>(stop - buffer_.get());
    if (stop != end) {
      afterCarriageReturn_ = *stop == '\r';
      ++at_;
      line = assembled;
      ++lineNumber_;
      return true;
    }
  }
  if (!any) return false;
  line = assembled;
  ++lineNumber_;
  return true;
}

}  // namespace wren::contacts
