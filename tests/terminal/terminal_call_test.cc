// Calls through the built-in modem as a user lives them: left and taken up again, shown on
// the status line while they are up, and ended when the remote hangs up mid-send.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>

#include "platform/files/files.h"
#include "platform/serial_line.h"
#include "screen/primitives.h"
#include "support/call_session.h"
#include "support/recording_board.h"
#include "terminal/terminal_screen.h"

namespace wren {
namespace {

using test::BoardCall;
using test::CallSession;

const std::string onLineIndicator = "ON-LINE";

// A wait until the call is on line, however late a busy machine connects the socket.
std::function<bool()> onLine(const CallSession& s) {
  return [&s] { return s.frames.saw(25, 1, onLineIndicator); };
}

bool showsOnLine(const CallSession& s) {
  return s.row(25, 1, 7) == onLineIndicator && s.attr(25, 1) == attributeOf(15, 1) &&
         s.attr(25, 7) == attributeOf(15, 1);
}

TEST(TerminalComingBack, ACallKeptWithAltXIsOnLineAtTheNextStartWithWhatWaitedShown) {
  BoardCall c;
  CallSession& s = c.s;
  // The board's greeting is shown before the call is left, so that what the next start shows
  // is only what came while away.
  s.calls.key(keys::alt('d'))
      .until([&s] { return s.frames.saw(1, 1, "greeting"); }, "the board's greeting")
      .idle(3).text("x").idle(0.2).key(keys::alt('x'));
  s.run();
  ASSERT_TRUE(s.ended);
  ASSERT_TRUE(c.board.waitReceived("x"));
  // While the card file has the screen, the remote goes on talking.
  c.board.say("while away\r\n");

  s.ended = false;
  s.frames.frames.clear();
  s.calls.idle(0.3).text("typed").idle(0.3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  ASSERT_FALSE(s.frames.frames.empty());
  EXPECT_TRUE(s.frames.saw(25, 1, onLineIndicator));
  EXPECT_EQ(s.row(1, 1, 10), "while away");
  EXPECT_TRUE(c.board.waitReceived("typed"));
  EXPECT_EQ(c.board.received(), "xtyped") << "no dial command reached the remote";
  EXPECT_EQ(c.board.calls(), 1);
  EXPECT_FALSE(c.board.hungUp());
}

TEST(TerminalComingBack, ACallToAnAnsiEntryIsTakenUpAgainInAnsiMode) {
  BoardCall c;
  writeWholeFile("WRENDIAL.TXT", "5551234 127.0.0.1:" + std::to_string(c.board.port()) + " raw ansi\n");
  CallSession& s = c.s;
  s.calls.key(keys::alt('d')).until(onLine(s), "the call on line").idle(3).key(keys::alt('x'));
  s.run();
  ASSERT_TRUE(s.ended);
  c.board.say("\x1b[2J\x1b[5;10Hback");

  s.ended = false;
  s.calls.idle(0.3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.frames.saw(25, 47, " ANSI "));
  EXPECT_EQ(s.row(5, 10, 13), "back") << "the remote's sequences still act on the screen";
  EXPECT_EQ(c.board.calls(), 1);
}

TEST(TerminalComingBack, AltDWithACallPlacedByHandGoesOnLineWithoutDialling) {
  BoardCall c;
  CallSession& s = c.s;
  s.calls.key(keys::alt('a')).text("ATDT5551234\r").idle(3).key(keys::esc)
      .key(keys::alt('d')).idle(0.2).text("typed").idle(0.2);
  s.run();
  EXPECT_TRUE(showsOnLine(s));
  EXPECT_TRUE(c.board.waitReceived("typed"));
  EXPECT_EQ(c.board.received(), "typed");
  EXPECT_EQ(c.board.calls(), 1);
}

TEST(TerminalStatusLine, OnLineStaysThroughEveryRedrawDuringACall) {
  // A transfer program of our own comes first on the PATH; it ends at once.
  std::filesystem::create_directory("bin");
  writeWholeFile("bin/DSZ", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions("bin/DSZ", std::filesystem::perms::owner_all);
  const std::string path = std::filesystem::absolute("bin").string() + ":" + std::getenv("PATH");
  test::ScopedEnv programs("PATH", path.c_str());
  test::ScopedEnv shell("SHELL", "/bin/true");
  struct Case {
    const char* what;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"the shell", {keys::alt('e')}},
      {"a Wilbox command", {keys::ctrl('l'), Key::character('1')}},
      {"the help box", {keys::alt('h'), Key::character(' ')}},
      {"an ASCII send", {keys::pgUp, keys::down, keys::enter, Key::character('U'), keys::enter}},
      {"a transfer program", {keys::pgDn, keys::enter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallSession s;
    writeWholeFile("U", "up");
    s.program.settings.menuPaths[0] = "true";
    s.modem.reply("ATD", "CONNECT");
    s.calls.key(keys::alt('d')).idle(3);
    for (Key k : c.keys) s.calls.key(k);
    s.calls.idle(0.3);
    s.run();
    EXPECT_TRUE(showsOnLine(s));
    EXPECT_EQ(s.row(25, 35, 45), "< Farwire >");
  }
}

TEST(TerminalStatusLine, OnLineOnlyWhileTheCallIsUp) {
  CallSession s;
  test::openCom1(s.host.serial, 2400);
  Terminal t(s.program, {});
  setUpTerminalScreen(t);
  // A pty has carrier while its other side is open; off line that is no call.
  EXPECT_EQ(s.row(25, 1, 7), std::string(7, '\xB1'));
  t.onLine = true;
  t.logging = true;
  showStatusMessage(t, "NOTICE");
  EXPECT_TRUE(showsOnLine(s));
  EXPECT_EQ(s.row(25, 55, 63), " LOG ON  ");
  s.modem.hangUp();
  drawStatusLine(t);
  EXPECT_EQ(s.row(25, 1, 7), std::string(7, '\xB1'));
}

TEST(TerminalAsciiSend, StopsWhenTheRemoteHangsUpSoTheRestNeverDials) {
  BoardCall c;
  CallSession& s = c.s;
  // The board hangs up at "G"; what follows in the file would be commands to the modem.
  c.board.hangUpOn("G");
  std::string text = "G\r" + std::string(100000, '.') + "\r";
  for (int n = 0; n < 5; ++n) text += "ATDT5551234\r" + std::string(100, '.') + "\r";
  writeWholeFile("UP.TXT", text);
  s.calls.key(keys::alt('d')).until(onLine(s), "the call on line").idle(3)
      .key(keys::pgUp).key(keys::down).key(keys::enter).text("UP.TXT").key(keys::enter)
      .idle(6).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(25, 1, "OFF-LINE"));
  EXPECT_TRUE(c.board.hungUp());
  EXPECT_EQ(c.board.calls(), 1) << "a line of the file dialled again";
  EXPECT_FALSE(s.host.serial.carrier());
}

}  // namespace
}  // namespace wren
