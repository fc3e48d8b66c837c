/*
 * Plays scripted calls in the terminal's ANSI mode and in its default glyph mode, and checks what
 * becomes of received escape sequences, of the reports they ask for and of the keys typed. A test
 * first queues modem replies, keys, remote text and pauses, and run() then plays them. Checks
 * inside then() see the screen at that point of the script, those after run() see what is left.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files/files.h"
#include "platform/terminal/renderer.h"
#include "support/call_session.h"

namespace wren {
namespace {

using test::CallSession;

// On line in ANSI mode: Alt-T first, then the dial.
void dialInAnsiMode(CallSession& s) {
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('t')).key(keys::alt('d')).idle(3);
}

TEST(TerminalAnsi, AltTSwitchesTheModeAndTheStatusLineTellsIt) {
  CallSession s;
  s.calls.key(keys::alt('t')).idle(0.1).then([&] {
    EXPECT_EQ(s.row(25, 47, 52), " ANSI ");
    EXPECT_EQ(s.attr(25, 47), attributeOf(15, 1));
  });
  s.calls.key(keys::alt('l')).idle(0.1).key(keys::alt('l')).then([&] {
    EXPECT_EQ(s.row(25, 47, 52), " ANSI ") << "kept when other switches write the row";
  });
  s.calls.key(keys::alt('t')).idle(0.1).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.row(25, 47, 52), std::string(6, '\xB1'));
  EXPECT_EQ(s.attr(25, 47), attributeOf(9, 4));
}

TEST(TerminalAnsi, ReceivedSequencesActOnRows1To24AndNeverReachTheHost) {
  CallSession s;
  dialInAnsiMode(s);
  // Menu is bold yellow on blue: 33 is PC colour 6, bold adds 8 to make 14, and 44 is PC colour 1.
  // The title sequence arrives with the cursor on row 24, so printing it as text would spoil the
  // blank row checked below.
  s.calls.remote("\x1b[2J\x1b[1;33;44mMenu\x1b[23;78H\x1b[0mEND\r\n\x1b]0;title\x07\x1b[5;10H\xc4\xc4")
      .idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.row(1, 1, 4), "Menu");
  EXPECT_EQ(s.attr(1, 1), attributeOf(14, 1));
  // Column 80 then CR LF: the line takes one row, and row 25 stays the status line.
  EXPECT_EQ(s.row(23, 78, 80), "END");
  EXPECT_EQ(s.row(24), std::string(80, ' '));
  EXPECT_EQ(s.row(25, 35, 45), "< Farwire >");
  EXPECT_EQ(s.row(25, 1, 7), "ON-LINE");
  EXPECT_EQ(s.row(5, 10, 11), "\xc4\xc4");
  // The remote's sequences must end as cells, so the frame made for the host's own terminal is
  // searched for pieces of them. A bare Esc would prove nothing, as the renderer may write its
  // own.
  TerminalModel unknown;
  const std::string toHost =
      renderFrame(unknown, s.host.video.visible(), s.host.video.cursor(), RenderOptions{});
  for (const char* sequence : {"\x1b]0;title", "\x07", "\x1b[2J\x1b[1;33"})
    EXPECT_EQ(toHost.find(sequence), std::string::npos);
}

TEST(TerminalAnsi, ReportsAreAnsweredOnlyInAnsiMode) {
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "glyph");
    CallSession s;
    s.modem.reply("ATD", "CONNECT");
    if (ansi) s.calls.key(keys::alt('t'));
    // The remote puts the cursor at row 3, column 7 before asking where it is, so the answer has
    // to hold 3;7.
    s.calls.key(keys::alt('d')).idle(3).remote("\x1b[3;7H\x1b[6n").idle(0.5).key(keys::alt('x'));
    s.run();
    const bool answered = s.sent().find("\x1b[3;7R") != std::string::npos;
    EXPECT_EQ(answered, ansi);
  }
}

TEST(TerminalAnsi, LogKeepsTheBytesAndThePrinterTheText) {
  CallSession s;
  dialInAnsiMode(s);
  s.calls.key(keys::alt('l')).key(keys::alt('p'))
      .remote("\x1b[1;31mred\x1b[0m\r\nline\n\x1b[2Jend")
      .idle(0.2).key(keys::alt('p')).key(keys::alt('l')).idle(0.1).key(keys::alt('x'));
  s.run();
  EXPECT_NE(readWholeFile("FW.LOG").find("\x1b[1;31mred\x1b[0m\r\nline\n\x1b[2Jend"),
            std::string::npos);
  EXPECT_NE(s.printed().find("red\r\nline\nend"), std::string::npos);
  EXPECT_EQ(s.printed().find('\x1b'), std::string::npos);
}

TEST(TerminalAnsi, MediaCopySwitchesPrinterEchoAsAltPDoes) {
  CallSession s;
  dialInAnsiMode(s);
  s.calls.remote("before\x1b[5iprinted\x1b[4iafter").idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.row(25, 15, 25), " PRINT OFF ");
  // Just the text between 5i and 4i is printed; the tail \n\r\r\n is what the printer also gets
  // when Alt-P ends the echo.
  EXPECT_EQ(s.printed(), "printed\n\r\r\n");
  EXPECT_EQ(s.row(1, 1, 18), "beforeprintedafter");
}

TEST(TerminalAnsi, KeysGoAsAnAnsiTerminalSendsThem) {
  struct Case {
    Key key;
    const char* sends;
  };
  // F5 to F12 follow the usual numbering, which skips 16 and 22. Alt-B and Alt-F need Esc as a
  // literal of its own, because b and f are hex digits and would be read as part of the \x escape.
  const Case cases[] = {
      {keys::up, "\x1b[A"},          {keys::down, "\x1b[B"},
      {keys::right, "\x1b[C"},       {keys::left, "\x1b[D"},
      {keys::home, "\x1b[H"},        {keys::end, "\x1b[K"},
      {keys::ins, "\x1b[@"},         {keys::del, "\x7f"},
      {keys::function(1), "\x1bOP"}, {keys::function(4), "\x1bOS"},
      {keys::function(5), "\x1b[15~"}, {keys::function(6), "\x1b[17~"},
      {keys::function(7), "\x1b[18~"}, {keys::function(8), "\x1b[19~"},
      {keys::function(9), "\x1b[20~"}, {keys::function(10), "\x1b[21~"},
      {keys::function(11), "\x1b[23~"}, {keys::function(12), "\x1b[24~"},
      {keys::ctrlLeft, "\x1b[1;5D"},  {keys::ctrlRight, "\x1b[1;5C"},
      {keys::ctrlUp, "\x1b[1;5A"},    {keys::ctrlDown, "\x1b[1;5B"},
      {keys::backspace, "\b"},
      // Alt-letters that are no command of the terminal: Esc and the letter.
      {keys::alt('b'), "\x1b" "b"},    {keys::alt('f'), "\x1b" "f"},
      {keys::alt('q'), "\x1bq"},
  };
  CallSession s;
  dialInAnsiMode(s);
  std::string expected;
  for (const Case& c : cases) {
    s.calls.key(c.key);
    expected += c.sends;
  }
  // Typed keys leave at the line's pace, a byte each 0.01 s.
  s.calls.idle(0.5 + 0.01 * static_cast<double>(expected.size())).key(keys::alt('x'));
  s.run();
  const std::string sent = s.sent();
  // Dialling may have sent bytes first, so the end is compared. The table makes 99 bytes, about 1
  // s at the line's pace, with 0.5 s to spare. If fewer bytes came, the subtraction below would
  // wrap and substr would throw.
  ASSERT_GE(sent.size(), expected.size());
  EXPECT_EQ(sent.substr(sent.size() - expected.size()), expected);
}

TEST(TerminalAnsi, GlyphModeSendsThePcCodesOfTheSameKeys) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::function(10)).key(keys::alt('b'))
      .key(keys::ctrlLeft).idle(0.2).key(keys::alt('x'));
  s.run();
  // A zero byte and the PC scan code for each key: F10 is 0x44, Alt-B 0x30, Ctrl-Left 0x73.
  // Without the length 6 the text would end at its first zero.
  const std::string expected = std::string("\0\x44\0\x30\0\x73", 6);
  const std::string sent = s.sent();
  ASSERT_GE(sent.size(), expected.size());
  EXPECT_EQ(sent.substr(sent.size() - expected.size()), expected);
}

TEST(TerminalAnsi, AMacroOnAFunctionKeyWinsOverItsSequence) {
  CallSession s;
  std::string macros = "\"hello\"\r\n";
  for (int i = 2; i <= 12; ++i) macros += i == 10 ? "\"bye\"\r\n" : "\"\"\r\n";
  writeWholeFile("MACRO.PRM", macros);
  dialInAnsiMode(s);
  s.calls.key(keys::function(1)).key(keys::function(10)).idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.sent().find("\x1bOP"), std::string::npos);
  EXPECT_EQ(s.sent().find("\x1b[21~"), std::string::npos);
  EXPECT_NE(s.sent().find("hellobye"), std::string::npos);
}

TEST(TerminalAnsi, HalfDuplexEchoesTextButNotTheKeysSequences) {
  CallSession s(CallSession::noteWithDuplex('H'));
  dialInAnsiMode(s);
  s.calls.text("ab").key(keys::up).key(keys::backspace).text("c").key(keys::enter).text("d")
      .idle(0.2).key(keys::alt('x'));
  s.run();
  // The backspace wipes b and c takes its cell, while Up leaves no trace. Enter is echoed as a new
  // line, so d starts row 2.
  EXPECT_EQ(s.row(1, 1, 3), "ac ");
  EXPECT_EQ(s.row(2, 1, 2), "d ");
}

TEST(TerminalAnsi, TheSnapshotKeepsTheColoursTheRemoteDrew) {
  CallSession s;
  dialInAnsiMode(s);
  // The second clear empties the call's screen after Alt-C, so the text and colours seen after
  // Alt-R can come only from the snapshot.
  s.calls.remote("\x1b[2J\x1b[3;5H\x1b[1;32;41mcaught").idle(0.2).key(keys::alt('c'))
      .remote("\x1b[2J").idle(0.2).key(keys::alt('r')).idle(0.2).then([&] {
        EXPECT_EQ(s.row(3, 5, 10), "caught");
        EXPECT_EQ(s.attr(3, 5), attributeOf(10, 4));
        EXPECT_EQ(s.row(25, 67, 74), "SNAPSHOT");
      });
  s.calls.key(keys::esc).idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.row(3, 5, 10), "      ") << "the call's screen is back";
}

TEST(TerminalAnsi, AltTDuringACallReadsTheNextText) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).remote("\x1b[1mx").idle(0.2).then([&] {
    EXPECT_EQ(s.row(1, 1, 5), "\x1b[1mx") << "glyph mode by default";
  });
  // The cursor stands past column 5 here, so finding the word at column 1 also shows that the
  // clear moves it home. Bold adds 8 to the default colour 7, which makes 15.
  s.calls.key(keys::alt('t')).remote("\x1b[2J\x1b[1mbold").idle(0.2).then([&] {
    EXPECT_EQ(s.row(1, 1, 4), "bold");
    EXPECT_EQ(s.attr(1, 1), attributeOf(15, 0));
  });
  s.calls.key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
}

}  // namespace
}  // namespace wren
