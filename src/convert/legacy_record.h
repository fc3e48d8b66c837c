// The 151-byte card record of the older list format (.DAT): seven text fields, space-filled,
// and the mapping of one such record onto a CardRecord.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "cardfile/card_record.h"

namespace wren {

inline constexpr int legacyRecordLength = 151;

enum class LegacyField { name, address, city, stateZip, phone1, phone2, note };

constexpr CardFieldLayout layoutOf(LegacyField f) {
  constexpr CardFieldLayout table[] = {{0, 30},  {30, 30}, {60, 15}, {75, 8},
                                       {83, 14}, {97, 14}, {111, 40}};
  return table[static_cast<int>(f)];
}

// The records in an old file of this length: a last partial record counts when more than
// half of it is there (151 is odd, so there is no tie).
std::int64_t legacyRecordCount(std::int64_t length);

class LegacyCardRecord {
 public:
  LegacyCardRecord() { bytes_.fill(' '); }
  // The first 151 bytes of a text; a shorter one is filled up with spaces.
  static LegacyCardRecord fromWhole(std::string_view record);

  std::string_view get(LegacyField f) const;
  const char* data() const { return bytes_.data(); }
  char* data() { return bytes_.data(); }

 private:
  std::array<char, legacyRecordLength> bytes_;
};

// The card the old record becomes. The old format kept state and zip in one 8-byte field:
// "ST 12345" splits at the space, anything else (a foreign postcode, say) stays whole as the
// state. Bytes are copied as they are, nothing trimmed or checked.
CardRecord toCardRecord(const LegacyCardRecord& old);

}  // namespace wren
