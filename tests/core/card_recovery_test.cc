/*
 * Checks what happens to a file of 208-byte card records when an append or a save was cut short,
 * and how its backup and temporary neighbours are used. Most tests join cards into raw bytes,
 * write them to a fresh temporary directory, call the function under test and compare what is left
 * on disk. Sizes count in records: 416 bytes is two cards and 624 is three records. The last test
 * works on names alone.
 */
#include "core/card_recovery.h"

#include <gtest/gtest.h>

#include "cardfile/card_file.h"
#include "platform/error.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/session.h"

namespace wren {
namespace {

// The records are joined with nothing between them, so card n, counted from 0, starts at byte n *
// 208; the tests below cut the result on that footing.
std::string recordsNamed(const std::vector<std::string>& names) {
  std::string bytes;
  for (const CardRecord& c : test::namedCards(names)) bytes += c.whole();
  return bytes;
}

TEST(AppendCard, PartialLastRecordIsFilledWithSpacesFirst) {
  for (std::size_t tail : {0u, 1u, 104u, 207u}) {
    test::TempDir dir;
    const std::string before = recordsNamed({"Able", "Baker"}) + std::string(tail, 'x');
    writeWholeFile("WREN.WFL", before);
    CardFile f;
    f.open("WREN.WFL");
    f.appendCard(test::card("Cole"));
    f.close();
    const std::string after = readWholeFile("WREN.WFL");
    // A tail of 1 to 207 bytes becomes a third record once filled, so the new card starts at 624
    // and the file ends at 832. With no tail it starts at 416.
    const std::size_t whole = tail == 0 ? 416 : 624;
    ASSERT_EQ(after.size(), whole + 208) << tail;
    EXPECT_EQ(after.substr(0, before.size()), before) << tail;
    EXPECT_EQ(after.substr(before.size(), whole - before.size()),
              std::string(whole - before.size(), ' '))
        << tail;
    EXPECT_EQ(after.substr(whole), test::card("Cole").whole()) << tail;
  }
}

// A full disk part-way through an append leaves whole records only: part of a card would be
// counted as a card, and the next sort would cut it short.
TEST(AppendCard, FailureCutsTheFileBackToWholeRecords) {
  struct Case {
    std::size_t tail;
    std::int64_t failAt;  // 1: the first write; with a partial record, 2 is the card's
    std::size_t left;
  };
  // With a tail of 50 the file starts at 466 bytes. If write 2 fails, the filling is already done
  // and three records, 624 bytes, stay; if write 1 fails, the filling itself is undone and the
  // length is 466 again.
  for (Case c : {Case{0, 1, 416}, Case{50, 2, 624}, Case{50, 1, 466}}) {
    test::TempDir dir;
    writeWholeFile("WREN.WFL", recordsNamed({"Able", "Baker"}) + std::string(c.tail, 'x'));
    CardFile f;
    f.open("WREN.WFL");
    FaultPlan plan{.at = c.failAt, .fault = FileFault::diskFull};
    {
      // The plan is confined to this block, so that closing and measuring the file happen outside
      // it.
      ScopedFaultPlan planted(plan);
      EXPECT_THROW(f.appendCard(test::card("Cole")), PlatformError);
    }
    f.close();
    EXPECT_EQ(fileLength("WREN.WFL"), static_cast<std::int64_t>(c.left)) << c.tail << " " << c.failAt;
  }
}

TEST(RecoverCardFile, TakesBackTheBackupOrAWholeTemporaryWhenTheFileIsMissing) {
  const std::string cards = recordsNamed({"Able", "Baker"});
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;
    std::string taken;     // the file taken back, or empty
    std::string contents;  // what WREN.WFL then holds, when it exists
  };
  // In the first case the temporary is a whole record too, which shows that the backup is
  // preferred. 300 bytes is one record and 92 bytes of another, so it is refused. In the last case
  // the card file holds Baker alone, so a needless recovery would show as two cards.
  const std::vector<Case> cases = {
      {"backup", {{"WREN.BAK", cards}, {"WREN.TMP", cards.substr(0, 208)}}, "WREN.BAK", cards},
      {"whole temporary", {{"WREN.TMP", cards}}, "WREN.TMP", cards},
      {"torn temporary", {{"WREN.TMP", cards.substr(0, 300)}}, "", ""},
      {"empty temporary", {{"WREN.TMP", ""}}, "", ""},
      {"lower-case backup", {{"wren.bak", cards}}, "wren.bak", cards},
      {"card file there", {{"WREN.WFL", cards.substr(208)}, {"WREN.BAK", cards}}, "",
       cards.substr(208)},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    for (const auto& [name, bytes] : c.files) writeWholeFile(name, bytes);
    EXPECT_EQ(recoverCardFile("WREN.WFL"), c.taken) << c.label;
    if (!c.contents.empty()) {
      EXPECT_EQ(readWholeFile("WREN.WFL"), c.contents) << c.label;
    } else {
      EXPECT_FALSE(fileExists("WREN.WFL")) << c.label;
    }
  }
}

TEST(HoldsOtherCards, OnlyCardsTheFileLacksCountMarkedOnesAndTornTailsAside) {
  test::TempDir dir;
  const std::string cards = recordsNamed({"Able", "Baker"});
  // The views point into cards, which must stay alive and unchanged for as long as held is used.
  std::unordered_set<std::string_view> held;
  for (std::size_t at = 0; at < cards.size(); at += 208) held.insert(std::string_view(cards).substr(at, 208));
  CardRecord marked = test::card("Cole");
  marked.set(CardField::name, "~ ");
  struct Case {
    std::string bytes;
    bool holds;
  };
  // The second file's only card outside held is the marked one, and the third file's extra 100
  // bytes are less than a record. Dunn alone is whole, unmarked and not held.
  for (const Case& c : {Case{cards, false}, Case{cards.substr(208) + marked.whole(), false},
                        Case{cards + std::string(100, 'z'), false},
                        Case{cards + test::card("Dunn").whole(), true}}) {
    writeWholeFile("WREN.BAK", c.bytes);
    EXPECT_EQ(holdsOtherCards("WREN.BAK", held), c.holds) << c.bytes.size();
  }
  EXPECT_FALSE(holdsOtherCards("MISSING.BAK", held));
}

// Everything from that full stop on is replaced, so A.B.WFL loses both endings. The one in
// lists.old belongs to a directory and does not count.
TEST(SiblingName, CutAtTheFirstFullStopOfTheLastPart) {
  EXPECT_EQ(siblingName("WREN.WFL", ".BAK"), "WREN.BAK");
  EXPECT_EQ(siblingName("A.B.WFL", ".TMP"), "A.TMP");
  EXPECT_EQ(siblingName("NODOT", ".TMP"), "NODOT.TMP");
  EXPECT_EQ(siblingName("../lists.old/CLUB.WFL", ".BAK"), "../lists.old/CLUB.BAK");
}

}  // namespace
}  // namespace wren
