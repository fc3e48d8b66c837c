/*
 * Follows the function key macros from the text of MACRO.PRM through the keyboard to the line, and
 * back into the file by way of the Alt-M editor. The file functions and the key assignment are
 * tested directly, the rest through scripted sessions. A session reads MACRO.PRM as the terminal
 * starts, so a test that needs certain macros writes the file before s.run().
 */
#include "terminal/macros.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/files.h"
#include "support/call_session.h"
#include "support/session.h"

namespace wren {
namespace {

using test::CallSession;

TEST(MacroFile, ItemsReadBackAsTheyWereWrittenExceptAroundQuotes) {
  MacroTexts macros;
  macros[0] = "ATDT555";
  macros[1] = "one, two";
  macros[11] = std::string(20, 'z');
  EXPECT_EQ(parseMacroFile(formatMacroFile(macros)),
            std::vector<std::string>(macros.begin(), macros.end()));
  // The first 21 characters are the 9 of the first quoted item, CR LF, and the 10 of the second;
  // the comma in "one, two" is kept because the item is quoted.
  EXPECT_EQ(formatMacroFile(macros).substr(0, 21), "\"ATDT555\"\r\n\"one, two\"");
  // Unquoted items run to a comma; a quote inside a macro cuts it.
  EXPECT_EQ(parseMacroFile("  plain, next\r\n\"say \"hi\"\"\r\n"),
            (std::vector<std::string>{"plain", "next", "say "}));
}

TEST(FunctionKeys, DeliverAtMostFifteenCharactersOfTheirMacroToEveryReader) {
  test::Session s;
  MacroTexts macros;
  // Twenty letters, of which the key delivers the first fifteen, up to "o". Index 0 belongs to F1
  // and index 11 to F12.
  macros[0] = "abcdefghijklmnopqrst";
  macros[11] = "F12 text";
  assignMacros(s.host.keyboard, macros);
  s.host.keyboard.type(keys::function(1));
  s.host.keyboard.type(keys::function(2));  // no macro: the key itself
  s.host.keyboard.type(keys::function(12));
  std::string got;
  while (s.host.keyboard.keyWaiting()) got += s.host.keyboard.takeKey().bytes();
  EXPECT_EQ(got, "abcdefghijklmno" + keys::function(2).bytes() + "F12 text");
}

TEST(TerminalMacros, AShortFileReportsEachMissingItemAndF1SendsOnLine) {
  CallSession s;
  writeWholeFile("MACRO.PRM", "\"hello there\"\r\n\"two\"\r\n");
  s.modem.reply("ATD", "CONNECT");
  // The file has two of the twelve items, so ten errors come up and each waits for a key. With
  // fewer spaces the Alt-D below would be used up by a message.
  for (int missing = 0; missing < 10; ++missing) s.calls.key(Key::character(' '));
  s.calls.key(keys::alt('d')).idle(3).key(keys::function(1)).idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(24, 12, "ERROR NUMBER  62 "));
  EXPECT_NE(s.sent().find("hello there"), std::string::npos);
  // The assignment outlives the terminal.
  EXPECT_EQ(s.host.keyboard.macro(2), "two");
}

TEST(TerminalMacros, TheEditorStoresAMacroAndRefusesDoubleQuotes) {
  CallSession s;
  // "13" is past the last macro and " 1" starts with a blank, so neither opens a field. "3" does,
  // and the empty line near the end leaves the editor.
  s.calls.key(keys::alt('m'))
      .text("13\r").text(" 1\r")  // select nothing
      .text("3\r").text("say \"hi\" now\r")
      .text("\r").key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  std::string expected = "\"\"\r\n\"\"\r\n\"say hi now\"\r\n";
  // Saving writes all twelve items, with the unused ones as empty quotes.
  for (int n = 4; n <= 12; ++n) expected += "\"\"\r\n";
  EXPECT_EQ(readWholeFile("MACRO.PRM"), expected);
  EXPECT_EQ(s.host.keyboard.macro(3), "say hi now");
  EXPECT_TRUE(s.frames.saw(3, 54, "\xC9"));
  // The box is gone again.
  EXPECT_EQ(s.row(3, 54, 77), std::string(24, ' '));
  EXPECT_GE(s.host.tonesSounded, 2) << "each quote refused with a tone";
}

TEST(TerminalMacros, MacroPrmIsMadeEmptyAtTheStartWhenMissingAndNothingElseIsTouched) {
  {
    CallSession s;
    s.calls.key(keys::alt('x'));
    s.run();
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(isRegularFile("MACRO.PRM"));
    EXPECT_EQ(readWholeFile("MACRO.PRM"), "");
    EXPECT_FALSE(s.frames.saw(24, 12, "ERROR NUMBER")) << "an empty file holds no macros to miss";
  }
  // A name taken by something else stays what it was.
  CallSession s;
  // The name differs in case, yet it counts as taken: no MACRO.PRM is made beside it.
  std::filesystem::create_directory("macro.prm");
  s.calls.key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(std::filesystem::is_directory("macro.prm"));
  EXPECT_FALSE(std::filesystem::exists("MACRO.PRM"));
}

TEST(TerminalMacros, ALongMacroScrollsInsideTheFieldAndIsKeptWhole) {
  CallSession s;
  const std::string macro = "ATDT5551234,,,,,,,,9876543210XYZ";  // 32 characters
  Page typing{};
  // The page is copied before the closing return, while the field still shows the end of the text.
  s.calls.key(keys::alt('m')).text("2\r").text(macro)
      .then([&] { typing = s.host.video.visible(); })
      .text("\r").text("\r").key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  // Row 5 is macro 2's: the field runs from column 61 to 76, the frame stands at 77.
  const std::string row = test::Session::rowOf(typing, 5);
  // The field has 16 columns: the last 15 of the 32 characters and a blank for the cursor.
  EXPECT_EQ(row.substr(60, 16), macro.substr(macro.size() - 15) + " ");
  EXPECT_EQ(static_cast<unsigned char>(row[76]), 186);
  EXPECT_EQ(row.substr(77), "   ");
  for (const Page& frame : s.frames.frames) {
    // Row 3, column 54 in cells counted from 0; 201 is the box's upper left corner.
    if (frame[2 * 80 + 53].ch != 201) continue;  // the box is not open in this one
    ASSERT_EQ(frame[4 * 80 + 76].ch, 186) << "the frame was written over";
    ASSERT_EQ(test::Session::rowOf(frame, 5, 78, 80), "   ");
  }
  // The fifteen-character limit applies when a key delivers its macro; the file keeps all 32.
  EXPECT_EQ(parseMacroFile(readWholeFile("MACRO.PRM"))[1], macro);
}

}  // namespace
}  // namespace wren
