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
  EXPECT_EQ(s.printed(), "printed\n\r\r\n");
  EXPECT_EQ(s.row(1, 1, 18), "beforeprintedafter");
}

TEST(TerminalAnsi, KeysGoAsAnAnsiTerminalSendsThem) {
  CallSession s;
  dialInAnsiMode(s);
  s.calls.key(keys::up).key(keys::down).key(keys::right).key(keys::left).key(keys::home)
      .key(keys::end).key(keys::ins).key(keys::del).key(keys::function(1))
      .key(keys::function(4)).key(keys::backspace).key(keys::alt('q')).idle(0.5)
      .key(keys::alt('x'));
  s.run();
  const std::string expected = std::string("\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[K\x1b[@\x7f\x1bOP\x1bOS\b") +
                               '\0' + '\x10';
  const std::string sent = s.sent();
  ASSERT_GE(sent.size(), expected.size());
  EXPECT_EQ(sent.substr(sent.size() - expected.size()), expected);
}

TEST(TerminalAnsi, AMacroOnAFunctionKeyWinsOverItsSequence) {
  CallSession s;
  std::string macros = "\"hello\"\r\n";
  for (int i = 0; i < 11; ++i) macros += "\"\"\r\n";
  writeWholeFile("MACRO.PRM", macros);
  dialInAnsiMode(s);
  s.calls.key(keys::function(1)).idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.sent().find("\x1bOP"), std::string::npos);
  EXPECT_NE(s.sent().find("hello"), std::string::npos);
}

TEST(TerminalAnsi, HalfDuplexEchoesTextButNotTheKeysSequences) {
  CallSession s(CallSession::noteWithDuplex('H'));
  dialInAnsiMode(s);
  s.calls.text("ab").key(keys::up).key(keys::backspace).text("c").key(keys::enter).text("d")
      .idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.row(1, 1, 3), "ac ");
  EXPECT_EQ(s.row(2, 1, 2), "d ");
}

TEST(TerminalAnsi, TheSnapshotKeepsTheColoursTheRemoteDrew) {
  CallSession s;
  dialInAnsiMode(s);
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
