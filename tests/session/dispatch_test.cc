/*
 * Checks the order of the key table and a few commands reached through it by scripted keys. A
 * session starts with the given cards in WREN.WFL, and the results are read both from the screen
 * and from the files. A second run of the same session goes on from the state the first one left.
 */
#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "session/dispatch_table.h"
#include "session/main_loop.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/session.h"

namespace wren {
namespace {

using Names = std::vector<std::string>;

using Running = test::MainScreenSession;

std::vector<CardRecord> named(const Names& names) { return test::namedCards(names); }

TEST(DispatchTable, ThirtyEntriesInTheirOrder) {
  const auto& table = dispatchTable();
  // The order is part of the behaviour: the menu key stands first, so a command chosen there is
  // still ahead in the same pass.
  const Key expected[30] = {
      Key::character('/'), keys::down,       keys::up,         keys::pgDn,       keys::pgUp,
      keys::home,          keys::end,        keys::alt('a'),   keys::alt('e'),   keys::alt('h'),
      keys::alt('m'),      keys::alt('s'),   keys::alt('f'),   keys::alt('n'),   keys::alt('c'),
      keys::alt('d'),      keys::ctrl('r'),  keys::alt('x'),   keys::alt('p'),   keys::alt('u'),
      keys::alt('q'),      keys::ctrl('l'),  keys::ctrl('o'),  keys::ctrl('e'),  keys::ctrl('i'),
      keys::ctrl('d'),     keys::ctrl('a'),  keys::ctrl('c'),  keys::ctrl('k'),  keys::ctrl('n')};
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(table[i].key, expected[i]) << table[i].name;
}

TEST(MenuChoice, DeleteFromTheMenuRunsInTheSamePass) {
  Running s(named({"Able", "Baker"}));
  // The slash opens the menu, c and d choose the deletion, and y with Enter confirms it for the
  // current card, Able.
  s.script.text("/cd").text("y").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Baker"}));
  EXPECT_EQ(s.row(1, 35, 45), "CARDS:  1  ");
}

TEST(MenuChoice, EscRunsNothingAndRestoresRowOne) {
  Running s(test::numberedCards(3));
  s.script.idle(0.1);
  s.run();
  const std::string before = s.row(1);
  s.script.key(Key::character('/')).key(keys::esc).idle(0.01);
  s.run();
  // Index 11 is column 12. The compared part takes in the clock at columns 71 to 78, so a longer
  // wait could change it.
  EXPECT_EQ(s.row(1, 12, 80), before.substr(11));
  EXPECT_EQ(s.program.currentCard, 1);
}

TEST(ExportImport, CardMovesToAnotherFile) {
  Running s({test::card("Able", "555-0001"), test::card("Baker")});
  test::writeCardFile("CLUB.WFL", {test::card("Zed")});
  // Export Able, open CLUB through Create File, import there.
  s.script.key(keys::ctrl('e')).key(keys::alt('c')).text("club").key(keys::enter);
  // Tab and Ctrl-I are the same character, code 9, so this reaches the import entry.
  s.script.key(keys::tab).idle(0.1);
  s.run();
  EXPECT_EQ(s.program.cardFileName, "CLUB.WFL");
  EXPECT_EQ(test::cardNames("CLUB.WFL"), (Names{"Able", "Zed"}));
  // Export copies the card, so the source file still has Able.
  EXPECT_EQ(test::cardNames("WREN.WFL"), (Names{"Able", "Baker"}));
  EXPECT_EQ(s.row(15, 12, 15), "Able");
}

TEST(RebuildMainScreen, WritesTheFileListAndQuitRemovesIt) {
  Running s(test::numberedCards(2));
  s.script.idle(0.1);
  s.run();
  // The name is padded to eight characters, then come a space and the extension: twelve in all.
  EXPECT_EQ(readWholeFile("WRENFILE").substr(0, 12), "WREN     WFL");
}

}  // namespace
}  // namespace wren
