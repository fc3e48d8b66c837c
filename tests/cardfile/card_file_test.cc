/*
 * Exercises card files as rows of 208-byte records: counting them from a length, filling fields,
 * reading and writing by card number, and opening by name. The file tests work on real files in a
 * temporary directory.
 */
#include <gtest/gtest.h>

#include "cardfile/card_file.h"
#include "platform/files/files.h"
#include "support/session.h"

namespace wren {
namespace {

TEST(CardCount, RoundsToNearestWithHalvesToEven) {
  struct Case {
    std::int64_t length;
    int cards;
  };
  // 104 bytes are half a card and round to 0, 312 are 1.5 and give 2, while 1144 (5.5) and 1352
  // (6.5) both give 6.
  for (Case c : {Case{0, 0}, Case{103, 0}, Case{104, 0}, Case{105, 1}, Case{208, 1},
                 Case{312, 2}, Case{1144, 6}, Case{1352, 6}, Case{6815536, 32767}})
    EXPECT_EQ(cardCountForLength(c.length), c.cards) << c.length;
}

TEST(CardRecordFields, FillAndCutToWidth) {
  CardRecord r;
  r.set(CardField::name, std::string(40, 'x'));
  EXPECT_EQ(r.name(), std::string(32, 'x'));
  // The same record is reused, so the blanks prove that a shorter value clears the rest of the old
  // one.
  r.set(CardField::name, "Amy");
  EXPECT_EQ(r.name(), "Amy" + std::string(29, ' '));
  EXPECT_FALSE(r.hasNote());
  r.set(CardField::noteFile, "10-11-12.345");
  EXPECT_TRUE(r.hasNote());
  EXPECT_EQ(r.whole().substr(196), "10-11-12.345");
  r.set(CardField::noteFile, "");
  EXPECT_FALSE(r.hasNote());
}

TEST(CardFileAccess, AppendReadRewriteAndSecondFile) {
  test::TempDir dir;
  CardFile a, b;
  a.open("A.WFL");
  b.open("B.WFL");
  EXPECT_EQ(a.countCards(), 0);
  CardRecord r;
  for (int i = 1; i <= 3; ++i) {
    r.set(CardField::name, "card " + std::to_string(i));
    // Writing card i when the file holds i - 1 cards appends it.
    a.writeCard(i, r);
  }
  r.set(CardField::name, "other");
  b.writeCard(1, r);
  EXPECT_EQ(a.countCards(), 3);
  EXPECT_EQ(a.readCard(2).name().substr(0, 6), "card 2");
  r.set(CardField::name, "changed");
  a.writeCard(2, r);
  EXPECT_EQ(a.readCard(2).name().substr(0, 7), "changed");
  a.close();
  b.close();
  // Still three records: rewriting card 2 replaced it in place.
  EXPECT_EQ(fileLength("A.WFL"), 3 * 208);
  EXPECT_EQ(fileLength("B.WFL"), 208);
  a.open("A.WFL");
  EXPECT_EQ(a.readCard(2).name().substr(0, 7), "changed");
  EXPECT_EQ(a.readCard(3).name().substr(0, 6), "card 3");
}

TEST(CardFileAccess, PartialLastRecordReadsAsBytesThenSpaces) {
  test::TempDir dir;
  writeWholeFile("P.WFL", std::string(208, 'a') + "bc");
  CardFile f;
  f.open("P.WFL");
  // 210 bytes round to one card, yet the two bytes beyond it can be read as card 2.
  EXPECT_EQ(f.countCards(), 1);
  EXPECT_EQ(f.readCard(2).whole(), "bc" + std::string(206, ' '));
}

TEST(CardFileAccess, MissingNameFoundWithoutRegardToCase) {
  test::TempDir dir;
  writeWholeFile("club.wfl", std::string(208, 'z'));
  CardFile f;
  f.open("CLUB.WFL");
  // The file takes the name found on disk, and the count of 1 shows that no empty CLUB.WFL was
  // opened instead.
  EXPECT_EQ(f.name(), "club.wfl");
  EXPECT_EQ(f.countCards(), 1);
  EXPECT_FALSE(fileExists("CLUB.WFL.BAK"));
}

}  // namespace
}  // namespace wren
