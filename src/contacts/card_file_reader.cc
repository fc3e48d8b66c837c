/*
 * Fixes the card count at opening, then reads successive stretches by offset into one reused
 * buffer.
 */
#include "contacts/card_file_reader.h"

#include <fcntl.h>

#include <algorithm>

#include "cardfile/card_file.h"

namespace wren::contacts {

namespace {

constexpr int stretchCards = 4096;

}  // namespace

CardFileReader::CardFileReader(const std::string& path) {
  file_.open(path, O_RDONLY);
  count_ = cardCountForLength(file_.length());
}

std::string_view CardFileReader::nextStretch() {
  if (next_ >= count_) return {};
  // With 5000 cards, the first call takes 4096 and the second 904.
  const int cards = std::min(stretchCards, count_ - next_);
  const std::size_t bytes = static_cast<std::size_t>(cards) * cardRecordLength;
  buffer_.resize(bytes);
  const std::size_t got = file_.readAt(static_cast<std::int64_t>(next_) * cardRecordLength,
                                       buffer_.data(), bytes);
  // The buffer may still hold the previous stretch, so after a short read its old cards would show
  // through here.
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(got), buffer_.end(), ' ');
  next_ += cards;
  return std::string_view(buffer_.data(), bytes);
}

}  // namespace wren::contacts
