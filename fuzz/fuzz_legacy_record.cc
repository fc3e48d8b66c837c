// The converter's reading of an old .DAT list: the record count of any length, and every
// record, whole or partial, mapped onto a card.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/legacy_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::int64_t count = wren::legacyRecordCount(static_cast<std::int64_t>(size));
  if (count < 0 || count * wren::legacyRecordLength > static_cast<std::int64_t>(size) + 75)
    __builtin_trap();
  for (std::int64_t n = 0; n < count; ++n) {
    const std::size_t at = static_cast<std::size_t>(n) * wren::legacyRecordLength;
    const wren::LegacyCardRecord old = wren::LegacyCardRecord::fromWhole(
        bytes.substr(at, wren::legacyRecordLength));
    const wren::CardRecord card = wren::toCardRecord(old);
    // The name travels byte for byte.
    if (card.name().substr(0, 30) != old.get(wren::LegacyField::name)) __builtin_trap();
  }
  return 0;
}
