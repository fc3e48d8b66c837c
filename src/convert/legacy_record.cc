/*
 * Reads the fixed-width records of the old list and lays their fields out as card records. A
 * caller takes the count from legacyRecordCount, makes a LegacyCardRecord from the bytes of one
 * record and passes it to toCardRecord, which copies field by field, padding included.
 */
#include "convert/legacy_record.h"

#include <algorithm>
#include <cstring>

namespace wren {

std::int64_t legacyRecordCount(std::int64_t length) {
  if (length <= 0) return 0;
  const std::int64_t whole = length / legacyRecordLength;
  // A last part counts as a record when more than half of it is there: were a record 100 bytes,
  // 250 bytes would give 2 and 251 would give 3.
  return length % legacyRecordLength > legacyRecordLength / 2 ? whole + 1 : whole;
}

LegacyCardRecord LegacyCardRecord::fromWhole(std::string_view record) {
  LegacyCardRecord r;
  std::memcpy(r.bytes_.data(), record.data(), std::min(record.size(), r.bytes_.size()));
  return r;
}

std::string_view LegacyCardRecord::get(LegacyField f) const {
  const CardFieldLayout l = layoutOf(f);
  return std::string_view(bytes_.data() + l.offset, static_cast<std::size_t>(l.width));
}

namespace {

// Every old field fits its new one, so the copy below never cuts.
static_assert(layoutOf(LegacyField::name).width <= layoutOf(CardField::name).width);
static_assert(layoutOf(LegacyField::address).width <= layoutOf(CardField::address).width);
static_assert(layoutOf(LegacyField::city).width <= layoutOf(CardField::city).width);
static_assert(layoutOf(LegacyField::stateZip).width <= layoutOf(CardField::state).width);
static_assert(layoutOf(LegacyField::stateZip).width - 3 <= layoutOf(CardField::zip).width);
static_assert(layoutOf(LegacyField::phone1).width <= layoutOf(CardField::phone1).width);
static_assert(layoutOf(LegacyField::phone2).width <= layoutOf(CardField::phone2).width);
static_assert(layoutOf(LegacyField::note).width <= layoutOf(CardField::note).width);

// Copies into a field of a card that is all spaces, so a shorter source leaves the fill.
void copyInto(CardRecord& card, CardField to, std::string_view from) {
  // Copies without a check of its own, so the asserts above are its guard: a new pair of fields
  // needs one too.
  std::memcpy(card.data() + layoutOf(to).offset, from.data(), from.size());
}

}  // namespace

CardRecord toCardRecord(const LegacyCardRecord& old) {
  CardRecord card;
  copyInto(card, CardField::name, old.get(LegacyField::name));
  copyInto(card, CardField::address, old.get(LegacyField::address));
  copyInto(card, CardField::city, old.get(LegacyField::city));
  const std::string_view stateZip = old.get(LegacyField::stateZip);
  // A blank third byte means a two-letter state and then the zip: "NY 10001" gives "NY" and
  // "10001". Otherwise the text goes whole into state, as with "ONTARIO", and zip is not written.
  if (stateZip[2] == ' ') {
    copyInto(card, CardField::state, stateZip.substr(0, 2));
    copyInto(card, CardField::zip, stateZip.substr(3));
  } else {
    copyInto(card, CardField::state, stateZip);
  }
  copyInto(card, CardField::phone1, old.get(LegacyField::phone1));
  copyInto(card, CardField::phone2, old.get(LegacyField::phone2));
  copyInto(card, CardField::note, old.get(LegacyField::note));
  return card;
}

}  // namespace wren
