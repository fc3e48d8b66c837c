/*
 * Reads and writes the fields of a fixed-width card record at the offset and width layoutOf gives,
 * cutting or padding each stored text so that no field spills into its neighbour.
 */
#include "cardfile/card_record.h"

#include <algorithm>
#include <cstring>

namespace wren {

std::string fitToWidth(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

CardRecord CardRecord::fromWhole(std::string_view record) {
  CardRecord r;
  // A short record leaves the constructor's spaces in place: of 200 bytes given, the last 8 stay
  // blank. A longer one is cut at 208.
  std::memcpy(r.bytes_.data(), record.data(), std::min(record.size(), r.bytes_.size()));
  return r;
}

std::string CardRecord::get(CardField f) const {
  const CardFieldLayout l = layoutOf(f);
  return std::string(bytes_.data() + l.offset, static_cast<std::size_t>(l.width));
}

void CardRecord::set(CardField f, std::string_view text) {
  const CardFieldLayout l = layoutOf(f);
  const std::string fitted = fitToWidth(text, l.width);
  std::memcpy(bytes_.data() + l.offset, fitted.data(), fitted.size());
}

bool CardRecord::isBlank(CardField f) const {
  const CardFieldLayout l = layoutOf(f);
  return std::all_of(bytes_.begin() + l.offset, bytes_.begin() + l.offset + l.width,
                     [](char c) { return c == ' '; });
}

}  // namespace wren
