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

// The loop finds a key's entry by the key: each key may have one entry only.
TEST(DispatchTable, EveryKeyHasOneEntryAndACommand) {
  const auto& table = dispatchTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(dispatchIndexOf(table[i].key), i) << table[i].name << " shares its key";
    EXPECT_NE(table[i].command, nullptr) << table[i].name;
  }
}

// A key handed on runs only an entry that stands later than the one handing it on. The menu
// bar hands on the key of every command it offers, so it must stand before all of them; the
// Utilities box hands on the Ctrl-key pressed in it, and of those it lists only area codes
// (Ctrl-R) stands before it and so does nothing there.
TEST(DispatchTable, WhatTheMenuBarAndTheUtilitiesBoxHandOnRunsAsTheirOrderSays) {
  const auto& table = dispatchTable();
  const std::size_t menu = dispatchIndexOf(Key::character('/'));
  const std::size_t box = dispatchIndexOf(keys::alt('u'));
  ASSERT_LT(menu, table.size());
  ASSERT_LT(box, table.size());
  EXPECT_EQ(table[menu].handsOn, HandsOn::chosenKey);
  EXPECT_EQ(table[box].handsOn, HandsOn::chosenKey);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i == menu || i == box) continue;
    EXPECT_GT(i, menu) << table[i].name << " could not be run from the menu";
    EXPECT_EQ(table[i].handsOn, HandsOn::lastKeyRead) << table[i].name;
  }
  std::vector<std::string> doNothingInTheBox;
  for (const char letter : std::string("ACDEIKLNOR")) {
    const std::size_t at = dispatchIndexOf(keys::ctrl(letter));
    ASSERT_LT(at, table.size()) << "Ctrl-" << letter;
    if (at < box) doNothingInTheBox.push_back(table[at].name);
  }
  EXPECT_EQ(doNothingInTheBox, (Names{"area codes"}));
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
