#include "cards/card_editing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"
#include "platform/files/files.h"
#include "session/main_loop.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/session.h"
#include "support/small_disk.h"

namespace wren {
namespace {

using Names = std::vector<std::string>;

using Editing = test::MainScreenSession;

std::vector<CardRecord> named(const Names& names) { return test::namedCards(names); }

TEST(AddCard, EntryIsSortedInAndShown) {
  Editing s(named({"Bob", "Dan"}));
  s.script.key(keys::alt('a')).text("Carl").key(keys::enter).text("1 Elm St").key(keys::esc);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Bob", "Carl", "Dan"}));
  EXPECT_EQ(s.program.currentCard, 2);
  EXPECT_EQ(s.front(), "Carl");
  EXPECT_EQ(s.row(16, 12, 19), "1 Elm St");
  EXPECT_EQ(s.row(1, 35, 45), "CARDS:  3  ");
  EXPECT_TRUE(s.program.card.get(CardField::noteFile) == std::string(12, ' '));
}

TEST(AddCard, LeftAtOnceAddsABlankCardAtTheFront) {
  Editing s(named({"Bob", "Dan"}));
  s.script.key(keys::alt('a')).key(keys::esc);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"", "Bob", "Dan"}));
  EXPECT_EQ(s.program.currentCard, 1);
}

TEST(AddCard, EmptyFileStartsCardEntryAtOnce) {
  Editing s({});
  s.script.text("First").key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"First"}));
  EXPECT_EQ(s.front(), "First");
  EXPECT_EQ(s.row(1, 35, 45), "CARDS:  1  ");
}

TEST(AddCard, FullFileIsRefusedBeforeAnythingIsWritten) {
  Editing s(test::numberedCards(3));
  {
    // Grow the file to the limit with blank cards: a refusal must not depend on the names.
    CardFile f;
    f.open("WREN.WFL");
    for (int n = 4; n <= maxCards; ++n) f.writeCard(n, CardRecord());
    f.close();
  }
  const std::int64_t before = fileLength("WREN.WFL");
  const double start = s.host.clock.timeOfDay();
  s.script.key(keys::alt('a'));
  s.run();
  EXPECT_TRUE(s.frames.saw(23, 52, "CARD FILE FULL"));
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 3.0, 0.1);
  EXPECT_EQ(s.row(23, 52, 79), std::string(28, ' '));
  s.frames.frames.clear();
  s.script.key(keys::ctrl('e')).key(keys::tab);
  s.run();
  EXPECT_TRUE(s.frames.saw(23, 52, "CARD FILE FULL"));  // the import is refused too
  EXPECT_EQ(fileLength("WREN.WFL"), before);
  EXPECT_FALSE(s.program.importBuffer[0].empty());  // and the exported card still waits
}

TEST(ModifyCard, MovesTheCardToItsNewPlace) {
  Editing s(named({"Adams", "Baker", "Young"}));
  s.script.key(keys::alt('m')).text("Zimmer").key(keys::esc);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Baker", "Young", "Zimmer"}));
  EXPECT_EQ(s.program.currentCard, 3);
  EXPECT_EQ(s.front(), "Zimmer");
}

TEST(ModifyCard, FindsTheSameCardAgainNotOneWithALongerName) {
  Editing s(named({"Smith", "Smithers", "Smithson"}));
  s.script.key(keys::alt('m')).key(keys::down).text("2 Oak Rd").key(keys::esc);
  s.run();
  EXPECT_EQ(s.program.currentCard, 1);
  EXPECT_EQ(s.front(), "Smith");
  EXPECT_EQ(s.row(16, 12, 19), "2 Oak Rd");
  CardFile f;
  f.open("WREN.WFL");
  EXPECT_EQ(f.readCard(1).get(CardField::address).substr(0, 8), "2 Oak Rd");
}

TEST(DeleteCard, AnswersThatKeepOrDelete) {
  struct Case {
    std::string answer;
    Names left;
  };
  const Names kept{"Able", "Baker", "Cole"};
  const Names deleted{"Able", "Cole"};
  // Only a yes deletes: every slip of the finger keeps the card, Esc (ignored by the line)
  // and a long answer whose echo runs to the screen edge included.
  for (const Case& c : {Case{"y", deleted}, Case{"Y", deleted}, Case{"yes", deleted},
                        Case{"YeS", deleted}, Case{"n", kept}, Case{"N", kept}, Case{"", kept},
                        Case{" ", kept}, Case{"\x1b", kept}, Case{"no", kept}, Case{"ye", kept},
                        Case{"yess", kept}, Case{" y", kept}, Case{"yes please", kept}}) {
    Editing s(named({"Able", "Baker", "Cole"}));
    s.script.key(keys::down).key(keys::ctrl('d')).text(c.answer).key(keys::enter).idle(0.1);
    s.run();
    EXPECT_EQ(test::cardNames("WREN.WFL"), c.left) << "answer '" << c.answer << "'";
    EXPECT_EQ(s.row(23, 52, 80), std::string(29, ' '));
    EXPECT_FALSE(fileExists("WREN.TMP"));
    EXPECT_FALSE(fileExists("WREN.BAK"));
  }
}

TEST(DeleteCard, PromptEchoesTheAnswerWithAThinCursor) {
  Editing s(named({"Able", "Baker"}));
  s.script.key(keys::ctrl('d')).text("maybe");
  s.run();
  EXPECT_EQ(s.row(23, 52, 76), "Delete record <Y/N>?maybe");
  EXPECT_EQ(s.attr(23, 52), attributeOf(12, 1));
  EXPECT_TRUE(s.host.video.cursor().visible);
  EXPECT_EQ(s.host.video.cursor().startLine, 7);
  EXPECT_EQ(s.host.video.cursor().stopLine, 7);
}

TEST(DeleteCard, CurrentCardAfterwards) {
  struct Case {
    int cards;
    int deleted;
    int current;
  };
  for (Case c : {Case{10, 3, 3}, Case{3, 3, 2}, Case{10, 10, 9}, Case{8, 1, 1}}) {
    Editing s(test::numberedCards(c.cards));
    for (int i = 1; i < c.deleted; ++i) s.script.key(keys::down);
    s.script.key(keys::ctrl('d')).text("y").key(keys::enter).idle(0.1);
    s.run();
    EXPECT_EQ(s.program.currentCard, c.current) << c.cards << " cards, deleting " << c.deleted;
    std::vector<CardRecord> expected = test::numberedCards(c.cards);
    expected.erase(expected.begin() + (c.deleted - 1));
    EXPECT_EQ(s.program.card, expected[static_cast<std::size_t>(c.current - 1)]);
    if (c.cards - 1 < 7) {
      // The stack line of the card that has gone is blank.
      const int k = c.cards - 1;
      EXPECT_EQ(s.row(15 - 2 * k, 12 + 2 * k, 48 + 2 * k), std::string(37, ' '));
    }
  }
}

TEST(DeleteCard, TheOnlyCardLeavesAnEmptyFileAndStartsEntry) {
  Editing s(named({"Lonely"}));
  s.script.key(keys::ctrl('d')).text("y").key(keys::enter).text("Next").key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Next"}));
}

TEST(DeleteCard, RemovesOnlyANoteFileOfThisDirectory) {
  struct Case {
    std::string noteFile;
    bool removed;
  };
  for (const Case& c : {Case{"10-11-12.345", true}, Case{"NOTEFILE", false},
                        Case{"../victim.txt", false}}) {
    Editing s(named({"Able", "Baker"}));
    std::vector<CardRecord> cards = named({"Able", "Baker"});
    cards[0].set(CardField::noteFile, c.noteFile);
    test::writeCardFile("WREN.WFL", cards);
    writeWholeFile(c.noteFile == "../victim.txt" ? "../victim.txt" : c.noteFile, "note");
    writeWholeFile("WREN.BAK", "left over from an interrupted deletion");
    s.script.key(keys::ctrl('d')).text("y").key(keys::enter).idle(0.1);
    s.run();
    EXPECT_EQ(fileExists(c.noteFile), !c.removed) << c.noteFile;
    EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Baker"}));
    EXPECT_FALSE(fileExists("WREN.BAK"));
    std::remove(c.noteFile.c_str());
  }
}

// A card file from elsewhere may name any file as a card's note file. Only a name of the
// notepad's form, of a regular file in this directory, is removed with the card: once, a
// card naming the card file itself emptied it.
TEST(DeleteCard, NoteFileNamingAnyOtherFileIsLeftAlone) {
  enum class Kind { cardFile, other, link, directory };
  struct Case {
    std::string noteFile;
    Kind kind;
  };
  for (const Case& c : {Case{"WREN.WFL", Kind::cardFile}, Case{"wren.wfl", Kind::cardFile},
                        Case{"OTHER.WFL", Kind::other}, Case{"WREN.PRM", Kind::other},
                        Case{"10-11-12.346", Kind::link},
                        Case{"10-11-12.347", Kind::directory}}) {
    std::vector<CardRecord> cards = named({"Able", "Baker", "Cole"});
    cards[0].set(CardField::noteFile, c.noteFile);
    Editing s(cards);
    if (c.kind == Kind::other) writeWholeFile(c.noteFile, "keep me");
    if (c.kind == Kind::link) {
      writeWholeFile("target.txt", "keep me");
      ASSERT_EQ(::symlink("target.txt", c.noteFile.c_str()), 0);
    }
    if (c.kind == Kind::directory) {
      ASSERT_EQ(::mkdir(c.noteFile.c_str(), 0755), 0);
    }
    s.script.key(keys::ctrl('d')).text("y").key(keys::enter).idle(0.1);
    s.run();
    EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Baker", "Cole"})) << c.noteFile;
    EXPECT_EQ(s.program.cardCount, 2) << c.noteFile;
    if (c.kind == Kind::other || c.kind == Kind::link) {
      EXPECT_EQ(readWholeFile(c.noteFile), "keep me") << c.noteFile;
    }
    if (c.kind == Kind::directory) {
      EXPECT_TRUE(fileExists(c.noteFile)) << c.noteFile;
    }
    s.program.cardFile.close();
  }
}

// Leftovers of a deletion stopped long ago that hold cards the card file lacks are the only
// copies of those cards: a later deletion writes over neither.
TEST(DeleteCard, LeftoversHoldingOtherCardsAreKept) {
  Editing s(named({"Able", "Baker", "Cole"}));
  const std::string backup = test::card("Zed").whole();
  const std::string temporary = test::card("Yul").whole() + test::card("Able").whole();
  writeWholeFile("WREN.BAK", backup);
  writeWholeFile("WREN.TMP", temporary);
  s.script.key(keys::ctrl('d')).text("y").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Baker", "Cole"}));
  EXPECT_EQ(readWholeFile("WREN.BAK"), backup);
  EXPECT_EQ(readWholeFile("WREN.TMP"), temporary);
  EXPECT_FALSE(fileExists("WREN.WFL.$$$"));
}

// A stop between the steps of a deletion once left only the backup and the temporary file;
// the next start made an empty card file and the next deletion replaced the backup.
TEST(CardFileRecovery, MissingCardFileIsTakenBackFromItsBackupAndSaidSo) {
  Editing s(named({"Able", "Baker", "Cole"}));
  renameFile("WREN.WFL", "WREN.BAK");
  writeWholeFile("WREN.TMP", test::card("Able").whole());
  s.script.idle(0.1);
  s.run();
  EXPECT_EQ(s.row(23, 52, 74), "RECOVERED FROM WREN.BAK");
  EXPECT_EQ(s.attr(23, 52), attributeOf(12, 1));
  EXPECT_EQ(s.row(1, 35, 45), "CARDS:  3  ");
  EXPECT_FALSE(fileExists("WREN.BAK"));
  s.script.key(keys::ctrl('d')).text("y").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Baker", "Cole"}));
}

TEST(DeleteCard, MarkerAloneDecidesNotNamesThatSortAfterIt) {
  Editing s(named({"Able", "~ ", "~~ last"}));
  s.script.key(keys::ctrl('d')).text("y").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"~", "~~ last"}));
}

// With no card file open (the one named could not be opened), a card command once kept a
// typed card nowhere or crashed; each reports the card file's failure again and changes
// nothing, while Create File still opens another file.
TEST(NoCardFile, CardCommandsReportTheFailureAgainAndCreateFileWorks) {
  struct Case {
    std::string name;
    std::string message;
  };
  for (const Case& c : {Case{"ADIR.WFL", "ERROR NUMBER  75  - PRESS ANY KEY"},
                        Case{"", "ERROR NUMBER  64  - PRESS ANY KEY"}}) {
    Editing s({}, "unused.WFL");
    ::mkdir("ADIR.WFL", 0755);
    s.program.cardFileName = c.name;
    s.script.idle(0.1);
    s.run();
    ASSERT_EQ(s.row(25, 20, 19 + static_cast<int>(c.message.size())), c.message) << c.name;
    const std::vector<std::string> before = listDirectory();
    for (Key k : {keys::down, keys::end, keys::alt('a'), keys::alt('m'), keys::ctrl('d'),
                  keys::ctrl('e'), keys::tab, keys::alt('f'), keys::alt('n'), keys::alt('p'),
                  keys::alt('q'), keys::alt('d'), keys::ctrl('n')}) {
      // Each run starts with the main screen, which reports the failure first.
      s.script.key(keys::enter).key(k).idle(0.1);
      s.run();
      EXPECT_EQ(s.row(25, 20, 19 + static_cast<int>(c.message.size())), c.message)
          << c.name << " " << k.code();
    }
    EXPECT_EQ(listDirectory(), before);
    s.script.key(keys::enter).key(keys::alt('c')).text("OTHER").key(keys::enter).text("First");
    s.script.key(keys::esc).idle(0.1);
    s.run();
    EXPECT_EQ(test::cardNames("OTHER.WFL"), (Names{"First"})) << c.name;
    s.program.cardFile.close();
  }
}

TEST(ExportImport, CopiesTheCardAndClearsTheNotice) {
  std::vector<CardRecord> cards = named({"Able", "Baker"});
  cards[1].set(CardField::phone1, "555-0101");
  cards[1].set(CardField::noteFile, "10-11-12.345");
  Editing s(cards);
  s.script.key(keys::down).key(keys::ctrl('e'));
  s.run();
  EXPECT_EQ(s.row(22, 12, 38), "RECORD AVAILABLE FOR IMPORT");
  EXPECT_EQ(s.attr(22, 12), attributeOf(12, 1));
  s.script.key(keys::tab).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Able", "Baker", "Baker"}));
  EXPECT_EQ(s.row(22, 12, 38), std::string(27, ' '));
  CardFile f;
  f.open("WREN.WFL");
  int copies = 0;
  for (int i = 2; i <= 3; ++i) {
    CardRecord r = f.readCard(i);
    EXPECT_EQ(r.get(CardField::phone1).substr(0, 8), "555-0101");
    copies += r.hasNote() ? 0 : 1;  // the note file stays with the original
  }
  EXPECT_EQ(copies, 1);
  for (const std::string& field : s.program.importBuffer) EXPECT_TRUE(field.empty());
}

TEST(ExportImport, ImportWithNothingExportedAddsABlankCard) {
  Editing s(test::numberedCards(4));
  s.script.key(keys::tab).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL").front(), "");
  EXPECT_EQ(s.program.cardCount, 5);
  EXPECT_EQ(s.program.currentCard, 3);  // the empty key matches the middle card
}

TEST(DiskTrouble, FullDiskKeepsEveryCard) {
  test::TempDir dir;
  test::SmallDisk disk(128 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string file = disk.path() + "/WREN.WFL";
  // 256 cards end on a page boundary, so the next card needs space the disk no longer has.
  Editing s(test::numberedCards(256), file);
  disk.fill();
  s.script.key(keys::alt('a')).text("Newcomer").key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(25, 20, 44), "DISK FULL - PRESS ANY KEY");
  s.script.key(keys::enter).key(keys::ctrl('d')).text("y").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(25, 20, 44), "DISK FULL - PRESS ANY KEY");
  s.script.key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(25, 1, 65), std::string(65, ' '));
  Names names = test::cardNames(file);
  ASSERT_EQ(names.size(), 256u);  // at worst the card being deleted carries the marker
  int marked = 0;
  for (const std::string& n : names) marked += n == "~";
  EXPECT_LE(marked, 1);
  s.program.cardFile.close();
}

// The disk fills up part-way through the new card: 196 cards end 16 bytes short of a page
// boundary, so the first 192 bytes of the card still find room. The part written is cut off
// again; counted as a card, it would lose its last fields at the next sort.
TEST(DiskTrouble, FullDiskDuringAddLeavesNoPartOfACard) {
  test::TempDir dir;
  test::SmallDisk disk(128 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string file = disk.path() + "/WREN.WFL";
  Editing s(test::numberedCards(196), file);
  disk.fill();
  s.script.key(keys::alt('a')).text("Newcomer").key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(25, 20, 44), "DISK FULL - PRESS ANY KEY");
  EXPECT_EQ(fileLength(file), 196 * 208);
  Names expected;
  for (const CardRecord& c : test::numberedCards(196)) expected.push_back(trimRight(c.name()));
  EXPECT_EQ(test::cardNames(file), expected);
  s.program.cardFile.close();
}

TEST(DiskTrouble, WriteProtectedFileCanBeReadButNotChanged) {
  test::TempDir dir;
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string file = disk.path() + "/WREN.WFL";
  test::writeCardFile(file, test::numberedCards(3));
  if (!disk.makeReadOnly()) GTEST_SKIP() << "cannot remount read-only";
  Editing s({}, "unused.WFL");
  s.program.cardFileName = file;
  s.script.key(keys::down).key(keys::alt('a')).text("Newcomer").key(keys::esc).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(25, 20, 55), "DISK WRITE PROTECTED - PRESS ANY KEY");
  EXPECT_EQ(test::cardNames(file), (Names{"Card 01", "Card 02", "Card 03"}));
  s.program.cardFile.close();
}

TEST(FieldBytes, ControlAndHighBytesSurviveEditing) {
  std::vector<CardRecord> cards = named({"Able"});
  std::string odd = "A\x01\x1b\x7f\x82\xff";
  cards[0].set(CardField::address, odd);
  Editing s(cards);
  s.script.key(keys::alt('m')).key(keys::down).key(keys::right).key(keys::esc).idle(0.1);
  s.run();
  CardFile f;
  f.open("WREN.WFL");
  EXPECT_EQ(f.readCard(1).get(CardField::address).substr(0, odd.size()), odd);
  EXPECT_EQ(s.row(16, 12, 17), odd);
}

TEST(KeyStorm, HundredsOfRepeatsLoseNothing) {
  Editing s(test::numberedCards(9));
  for (int i = 0; i < 500; ++i) s.script.key(keys::down);
  for (int i = 0; i < 300; ++i) s.script.key(Key::extended(0x99));  // unknown keys
  s.script.idle(0.1);
  s.run();
  EXPECT_EQ(s.program.currentCard, 500 % 9 + 1);
  EXPECT_EQ(test::cardNames("WREN.WFL").size(), 9u);
}

}  // namespace
}  // namespace wren
