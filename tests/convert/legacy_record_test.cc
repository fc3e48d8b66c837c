/*
 * Checks how records of the older 151-byte layout are counted and turned into 208-byte cards. Text
 * goes through LegacyCardRecord::fromWhole and then toCardRecord, and the resulting card is
 * compared whole or field by field. The counting cases work from lengths alone.
 */
#include "convert/legacy_record.h"

#include <gtest/gtest.h>

#include <string>

namespace wren {
namespace {

std::string spaces(std::size_t n) { return std::string(n, ' '); }

TEST(LegacyRecordCount, PartialRecordCountsFromMoreThanHalf) {
  struct Case {
    std::int64_t length;
    std::int64_t records;
  };
  // The remainder decides: 1585 is 10 * 151 + 75 and stays at 10, while 1586 leaves 76 and gives
  // 11. The last two counts pass the signed 16-bit and 32-bit limits.
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{75, 0}, Case{76, 1}, Case{150, 1}, Case{151, 1},
                 Case{1511, 10}, Case{1585, 10}, Case{1586, 11}, Case{1660, 11},
                 Case{151 * 32767, 32767}, Case{151 * 32768 + 76, 32769},
                 Case{151LL * 5'000'000'000LL + 100, 5'000'000'001LL}})
    EXPECT_EQ(legacyRecordCount(c.length), c.records) << c.length;
}

// Every byte of the old record distinct (bytes above 127 among them), so a field taken from
// the wrong offset or one byte short shows.
TEST(LegacyMapping, FieldsLandByteForByteWithTheirFill) {
  std::string old(151, ' ');
  // Values run from 100 to 250, so they fit in a byte without repeating.
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(100 + i);
  old[77] = ' ';  // the third byte of stateZip: the split form
  const CardRecord card = toCardRecord(LegacyCardRecord::fromWhole(old));

  std::string expected(208, ' ');
  struct Copy {
    std::size_t from, width, to;
  };
  // The byte at 77 is dropped as the separator, and the five zip bytes leave 115 to 119 as spaces.
  for (Copy c : {Copy{0, 30, 0}, Copy{30, 30, 32}, Copy{60, 15, 64}, Copy{75, 2, 90},
                 Copy{78, 5, 110}, Copy{83, 14, 120}, Copy{97, 14, 138}, Copy{111, 40, 156}})
    expected.replace(c.to, c.width, old.substr(c.from, c.width));
  EXPECT_EQ(card.whole(), expected);
  EXPECT_FALSE(card.hasNote());
}

TEST(LegacyMapping, StateZipSplitsOnlyAtASpaceInThirdPlace) {
  struct Case {
    const char* stateZip;
    std::string state;
    std::string zip;
  };
  // "N Y 1234" has its space second, so it stays whole in state. The last literal is broken up so
  // that the hex escape does not take in the digits 123.
  const Case cases[] = {
      {"NY 10001", "NY" + spaces(18), "10001" + spaces(5)},
      {"12345   ", "12345" + spaces(15), spaces(10)},
      {"NY10001 ", "NY10001 " + spaces(12), spaces(10)},
      {"N Y 1234", "N Y 1234" + spaces(12), spaces(10)},
      {"A  1234 ", "A " + spaces(18), "1234" + spaces(6)},
      {"        ", spaces(20), spaces(10)},
      {"\x8e\x99 8\xe1" "123", "\x8e\x99" + spaces(18), "8\xe1" "123" + spaces(5)},
  };
  for (const Case& c : cases) {
    std::string old = spaces(75) + c.stateZip + spaces(68);
    const CardRecord card = toCardRecord(LegacyCardRecord::fromWhole(old));
    EXPECT_EQ(card.get(CardField::state), c.state) << c.stateZip;
    EXPECT_EQ(card.get(CardField::zip), c.zip) << c.stateZip;
  }
}

TEST(LegacyRecord, ShortTextFillsWithSpaces) {
  const LegacyCardRecord r = LegacyCardRecord::fromWhole("Ann");
  EXPECT_EQ(r.get(LegacyField::name), "Ann" + spaces(27));
  EXPECT_EQ(r.get(LegacyField::note), spaces(40));
}

}  // namespace
}  // namespace wren
