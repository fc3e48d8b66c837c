#include "core/card_file.h"

namespace wren {

int cardCountForLength(std::int64_t length) {
  std::int64_t whole = length / cardRecordLength;
  std::int64_t rest = length % cardRecordLength;
  const std::int64_t half = cardRecordLength / 2;
  if (rest > half || (rest == half && whole % 2 == 1)) ++whole;
  return static_cast<int>(whole);
}

CardRecord CardFile::readCard(int n) {
  CardRecord card;
  file_.read(n, card.data());
  return card;
}

void CardFile::writeCard(int n, const CardRecord& card) { file_.write(n, card.data()); }

}  // namespace wren
