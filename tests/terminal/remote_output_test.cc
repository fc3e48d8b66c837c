// A remote that asks without end or never reads cannot hold up the terminal's own keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/files.h"
#include "screen/primitives.h"
#include "terminal/output_queue.h"
#include "support/call_session.h"

namespace wren {
namespace {

using test::CallSession;

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(TerminalOutput, APasteWaitsInTheQueueWhileTheTerminalsKeysActAtOnce) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  std::size_t sentBeforeHelp = 0;
  s.calls.key(keys::alt('d')).idle(3).text(std::string(OutputQueue::bound + 50, 'p'))
      .then([&] { sentBeforeHelp = countOf(s.sent(), "p"); })
      .key(keys::alt('h')).key(Key::character(' '))
      .idle(1).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended) << "Alt-X waited for the paste";
  EXPECT_TRUE(s.frames.saw(4, 55, " ESC = End Call")) << "Alt-H waited for the paste";
  EXPECT_EQ(sentBeforeHelp, 0u);
  // A second's idling lets a hundred or so bytes go at the line's pace, no more.
  const std::size_t sent = countOf(s.sent(), "p");
  EXPECT_GE(sent, 50u);
  EXPECT_LE(sent, 200u);
  EXPECT_GE(s.frames.bells, 1) << "the keys past the bound are refused with the bell";
}

TEST(TerminalOutput, RefusedKeysAreNeitherEchoedNorLogged) {
  CallSession s(CallSession::noteWithDuplex('H'));
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).text(std::string(OutputQueue::bound, 'p'))
      .key(keys::alt('l')).text("refused").key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.row(1, 1, 3), "ppp") << "what was queued is echoed";
  std::string screen;
  for (int r = 1; r <= 24; ++r) screen += s.row(r);
  EXPECT_EQ(screen.find("refused"), std::string::npos);
  EXPECT_EQ(readWholeFile("FW.LOG").find("refused"), std::string::npos);
}

TEST(TerminalOutput, TextTypedBeforeATransferReachesTheRemoteFirst) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  writeWholeFile("UP.TXT", "the file");
  // PgUp opens on ZMODEM; Down wraps to ASCII.
  s.calls.key(keys::alt('d')).idle(3).text("receive now\r")
      .key(keys::pgUp).key(keys::down).key(keys::enter).text("UP.TXT").key(keys::enter)
      .idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_NE(s.sent().find("receive now\rthe file"), std::string::npos);
}

// On line in ANSI mode: Alt-T first, then the dial.
void dialInAnsiMode(CallSession& s) {
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('t')).key(keys::alt('d')).idle(3);
}

TEST(TerminalOutput, EveryReportRequestIsAnsweredAtOnceWhileTheRemoteReads) {
  CallSession s;
  dialInAnsiMode(s);
  s.calls.text(std::string(300, 't'));
  std::string flood;
  for (int i = 0; i < 250; ++i) flood += "\x1b[6n\x1b[5n";
  for (int chunk = 0; chunk < 8; ++chunk) s.calls.remote(flood);
  s.calls.remote("\x1b[c").idle(0.1).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  const std::string sent = s.sent();
  EXPECT_EQ(countOf(sent, "\x1b[1;1R"), 2000u);
  EXPECT_EQ(countOf(sent, "\x1b[0n"), 2000u);
  EXPECT_EQ(countOf(sent, "\x1b[?1;0c"), 1u);
  // The answers did not wait behind the typed text, which goes on at its pace after them.
  EXPECT_LT(countOf(sent, "t"), 300u);
}

TEST(TerminalOutput, AFloodFromARemoteThatNeverReadsLeavesTheKeysLive) {
  CallSession s;
  dialInAnsiMode(s);
  s.calls.then([&] { s.modem.setDeaf(true); });
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "\x1b[6n";
  for (int chunk = 0; chunk < 100; ++chunk) s.calls.remote(flood);
  s.calls.text("typed").key(keys::alt('h')).key(Key::character(' ')).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(4, 55, " ESC = End Call"));
  EXPECT_FALSE(s.frames.saw(24, 12, "ERROR NUMBER")) << "the full line was waited on";
  s.modem.setDeaf(false);
  // What the line held when it filled, and no more than one answer waiting behind it.
  const std::size_t answered = countOf(s.sent(), "\x1b[1;1R");
  EXPECT_GT(answered, 0u);
  EXPECT_LT(answered, 50000u);
}

}  // namespace
}  // namespace wren
