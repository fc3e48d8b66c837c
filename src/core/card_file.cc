/*
 * Rounds a file length to a number of cards.
 */
#include "core/card_file.h"

namespace wren {

int cardCountForLength(std::int64_t length) {
  std::int64_t whole = length / cardRecordLength;
  std::int64_t rest = length % cardRecordLength;
  const std::int64_t half = cardRecordLength / 2;
  // 312 and 520 bytes both give 2.
  if (rest > half || (rest == half && whole % 2 == 1)) ++whole;
  return static_cast<int>(whole);
}

}  // namespace wren
