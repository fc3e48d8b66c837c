// One writer per card file, and no write from a stale view: a second program on a locked file
// reads only, and a file another program changed is read again before a write.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <algorithm>
#include <iterator>
#include <set>

#include "cards/card_editing.h"
#include "core/card_file_guard.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"

namespace wren {
namespace {

using Names = std::vector<std::string>;

std::string recordsNamed(const Names& names) {
  std::string bytes;
  for (const CardRecord& c : test::namedCards(names)) bytes += c.whole();
  return bytes;
}

struct WriteKey {
  const char* name;
  std::function<void(test::ScriptedKeys&)> keys;
};

const WriteKey writeKeys[] = {
    {"add", [](test::ScriptedKeys& k) { k.key(keys::alt('a')).text("Cole").key(keys::esc); }},
    {"modify", [](test::ScriptedKeys& k) { k.key(keys::alt('m')).text("Zed ").key(keys::esc); }},
    {"delete", [](test::ScriptedKeys& k) { k.key(keys::ctrl('d')).text("y").key(keys::enter); }},
    {"import", [](test::ScriptedKeys& k) { k.key(keys::ctrl('e')).key(keys::ctrl('i')); }},
    {"note save",
     [](test::ScriptedKeys& k) {
       k.key(keys::ctrl('n')).text("More").key(keys::ctrl('s')).key(keys::esc);
     }},
    {"note delete",
     [](test::ScriptedKeys& k) { k.key(keys::ctrl('n')).key(keys::ctrl('d')).key(keys::esc); }},
};

// Runs one command of the main screen, as its key would from the command loop.
void runCommand(test::MainScreenSession& s, Next (*command)(Program&, Key&)) {
  s.Session::run([&] {
    Key key;
    command(s.program, key);
  });
}

TEST(OneWriter, ASecondProgramReadsOnlyAndEveryWriteKeySaysSo) {
  for (const WriteKey& w : writeKeys) {
    SCOPED_TRACE(w.name);
    CardRecord noted = test::card("Baker");
    noted.set(CardField::noteFile, "10-00-00.41");
    test::MainScreenSession s({test::card("Able"), noted});
    writeWholeFile("10-00-00.41", "a note");
    const std::string before = readWholeFile("WREN.WFL");
    CardFile writer;  // another program, first on the file
    writer.open("WREN.WFL");
    s.script.key(keys::down);
    w.keys(s.script);
    s.script.idle(1);
    s.run();
    EXPECT_TRUE(s.program.cardFile.inUse());
    EXPECT_TRUE(s.frames.saw(25, 1, inUseNotice));
    EXPECT_EQ(s.row(25, 1, 28), inUseNotice);
    EXPECT_EQ(readWholeFile("WREN.WFL"), before);
    EXPECT_EQ(readWholeFile("10-00-00.41"), "a note");
    EXPECT_EQ(listDirectory(), (Names{"10-00-00.41", "WREN.WFL", "WRENFILE"}));
  }
}

TEST(OneWriter, TheReaderBecomesTheWriterOnceTheOtherHasGone) {
  test::MainScreenSession s(test::namedCards({"Able", "Baker"}));
  auto writer = std::make_unique<CardFile>();
  writer->open("WREN.WFL");
  s.script.idle(1);
  s.run();
  ASSERT_TRUE(s.program.cardFile.inUse());
  // The other program adds a card and ends; the next write key here works, on its file.
  writer->appendCard(test::card("Dale"));
  writer.reset();
  s.script.text("Cole").key(keys::esc);
  runCommand(s, addCard);
  EXPECT_EQ(s.row(25, 1, 28), std::string(28, ' '));
  EXPECT_FALSE(s.program.cardFile.inUse());
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Able", "Baker", "Cole", "Dale"}));
  // Now it is the other program that reads only.
  CardFile second;
  second.open("WREN.WFL");
  EXPECT_TRUE(second.inUse());
  EXPECT_TRUE(second.isReadOnly());
}

// Another program that writes without the lock (an older tool) changes the file while the
// program has it open: each change is made on the file as it now is, and nothing of the
// other program's is lost.
// Shows card 2 of Able, Baker; then another program replaces the file (as an import does:
// a new file renamed over the old one), holding the cards given, before the command's key.
void changedBeforeTheKey(test::MainScreenSession& s, const Names& written) {
  s.script.key(keys::down).idle(1);
  s.run();
  ASSERT_EQ(s.front(), "Baker");
  writeWholeFile("WREN.WFL", recordsNamed(written));
}

TEST(OneWriter, AFileChangedMeanwhileIsReadAgainBeforeEveryWrite) {
  struct Case {
    const char* what;
    Next (*command)(Program&, Key&);
    std::function<void(test::ScriptedKeys&)> keys;
    Names after;
  };
  // The other program added Dale and Eve; Baker is no longer card 2.
  const Case cases[] = {
      {"add", addCard, [](test::ScriptedKeys& k) { k.text("Cole").key(keys::esc); },
       {"Able", "Baker", "Cole", "Dale", "Eve"}},
      {"modify", modifyCard, [](test::ScriptedKeys& k) { k.text("Zedlo").key(keys::esc); },
       {"Able", "Dale", "Eve", "Zedlo"}},
      {"delete", deleteCard, [](test::ScriptedKeys& k) { k.text("y").key(keys::enter); },
       {"Able", "Dale", "Eve"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::MainScreenSession s(test::namedCards({"Able", "Baker"}));
    changedBeforeTheKey(s, {"Able", "Dale", "Eve", "Baker"});
    c.keys(s.script);
    runCommand(s, c.command);
    EXPECT_EQ(test::cardNames("WREN.WFL"), c.after);
    // The lock went with the program to the file it read again.
    CardFile other;
    other.open("WREN.WFL");
    EXPECT_TRUE(other.inUse());
  }
}

// The card a key was meant for is gone from the file read again: the key does nothing but
// show the file as it is, so that another card is never changed or deleted in its stead.
TEST(OneWriter, AKeyForACardGoneMeanwhileChangesNoOther) {
  for (auto command : {deleteCard, modifyCard}) {
    test::MainScreenSession s(test::namedCards({"Able", "Baker"}));
    changedBeforeTheKey(s, {"Able", "Dale"});
    s.script.text("y").key(keys::enter);
    runCommand(s, command);
    EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Able", "Dale"}));
    EXPECT_EQ(s.front(), "Dale");
  }
}

TEST(NotePad, ANewNoteIsNamedByItsCardAsSoonAsItIsSaved) {
  test::MainScreenSession s(test::namedCards({"Able", "Baker"}));
  // The script ends inside the notepad, as a program killed there would.
  s.script.key(keys::down).key(keys::ctrl('n')).text("Call back").key(keys::ctrl('s'));
  s.run();
  const std::string name = s.program.cardFile.readCard(2).get(CardField::noteFile);
  CardFile reader;
  reader.open("WREN.WFL");
  std::string onDisk = reader.readCard(2).get(CardField::noteFile);
  onDisk.erase(onDisk.find_last_not_of(' ') + 1);
  ASSERT_FALSE(onDisk.empty());
  EXPECT_EQ(readWholeFile(onDisk).substr(0, 9), "Call back");
}

// A torn tail (a write cut short, or junk from elsewhere) is never made a card: its bytes go
// to NAME.BAD, or the first free numbered variant, and the program says so once.
TEST(TornTail, IsKeptAsideAndNeverBecomesACard) {
  for (bool badExists : {false, true}) {
    SCOPED_TRACE(badExists);
    test::MainScreenSession s({});
    writeWholeFile("WREN.WFL", recordsNamed({"Able", "Baker"}) + std::string(150, 'x'));
    if (badExists) writeWholeFile("WREN.BAD", "an older one");
    s.script.idle(1).key(keys::alt('a')).text("Cole").key(keys::esc).idle(1);
    s.run();
    const std::string kept = badExists ? "WREN1.BAD" : "WREN.BAD";
    EXPECT_EQ(readWholeFile(kept), std::string(150, 'x'));
    if (badExists) {
      EXPECT_EQ(readWholeFile("WREN.BAD"), "an older one");
    }
    EXPECT_TRUE(s.frames.saw(23, 52, "TORN RECORD IN " + kept));
    EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Able", "Baker", "Cole"}));
    EXPECT_EQ(fileLength("WREN.WFL"), 3 * 208);
  }
}

// Should the bytes not reach their own file, the card file keeps them: they are somewhere
// whatever fails, and no empty or partial .BAD file is left.
TEST(TornTail, AFailureToKeepThemCutsNothing) {
  for (std::int64_t at = 1; at <= 4; ++at) {
    for (FileFault fault : {FileFault::diskFull, FileFault::ioError, FileFault::crash}) {
      SCOPED_TRACE(testing::Message() << at << " " << static_cast<int>(fault));
      test::MainScreenSession s({});
      const std::string whole = recordsNamed({"Able", "Baker"});
      const std::string tail(77, 'x');
      writeWholeFile("WREN.WFL", whole + tail);
      FaultPlan plan{.at = at, .fault = fault};
      {
        ScopedFaultPlan planted(plan);
        s.script.idle(1);
        try {
          s.run();
        } catch (const SimulatedCrash&) {
        }
      }
      s.program.cardFile.releaseLock();
      const std::string now = readWholeFile("WREN.WFL");
      if (now == whole) {
        EXPECT_EQ(readWholeFile("WREN.BAD"), tail);
      } else {
        EXPECT_EQ(now, whole + tail);
      }
      for (const std::string& name : listDirectory())
        if (name.ends_with(".BAD")) {
          EXPECT_EQ(readWholeFile(name), tail) << name;
        }
    }
  }
}

// A file from elsewhere past the 32,767 cards the program shows: they are shown up to the
// limit, row 25 says how many more the file holds, and no change loses one of them.
TEST(CardLimit, CardsPastItAreKeptThroughEveryChange) {
  constexpr int past = 3;
  std::vector<CardRecord> cards = test::numberedCards(cardFileLimit + past);
  test::MainScreenSession s(cards);
  s.script.idle(1);
  s.run();
  EXPECT_EQ(s.program.cardCount, cardFileLimit);
  EXPECT_EQ(s.row(25, 1, 34), "CARDS AFTER 32767 NOT SHOWN: 3    ");
  EXPECT_EQ(s.row(1, 35, 49), "CARDS:  32767  ");
  // The last card shown keeps every digit of its number.
  s.script.key(keys::end).idle(1);
  s.run();
  EXPECT_NE(s.row(15, 12, 49).find("32767"), std::string::npos);
  // A modification and a deletion sort and rewrite the whole file.
  s.script.key(keys::home).key(keys::alt('m')).text("Zz").key(keys::esc).idle(1);
  s.script.key(keys::home).key(keys::ctrl('d')).text("y").key(keys::enter).idle(1);
  s.run();
  EXPECT_EQ(fileLength("WREN.WFL"), std::int64_t{208} * (cardFileLimit + past - 1));
  // Card 01 was modified; after the sort, Card 02 came first and was deleted.
  std::multiset<std::string> expected;
  for (const CardRecord& c : cards) expected.insert(c.name().substr(0, c.name().find_last_not_of(' ') + 1));
  expected.erase("Card 01");
  expected.erase("Card 02");
  expected.insert("Zzrd 01");
  // Every record of the file, past the limit too.
  const std::string bytes = readWholeFile("WREN.WFL");
  std::vector<std::string> names;
  for (std::size_t at = 0; at < bytes.size(); at += 208) {
    std::string name = bytes.substr(at, 32);
    names.push_back(name.erase(name.find_last_not_of(' ') + 1));
  }
  std::multiset<std::string> got(names.begin(), names.end());
  std::vector<std::string> lost, gained;
  std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(lost));
  std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(gained));
  EXPECT_EQ(lost, Names{});
  EXPECT_EQ(gained, Names{});
}

}  // namespace
}  // namespace wren
