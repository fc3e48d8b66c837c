// Alt-G, the hang-up key, and the terminal started from another card than the call's.
#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "support/call_session.h"
#include "support/card_fixtures.h"
#include "support/recording_board.h"

namespace wren {
namespace {

using test::BoardCall;
using test::CallSession;

TEST(TerminalHangUp, AltGEndsTheCallInEitherModeAsALostCarrierDoes) {
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "glyph");
    BoardCall c;
    CallSession& s = c.s;
    if (ansi) s.calls.key(keys::alt('t'));
    s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l')).text("x").idle(0.2)
        .key(keys::alt('g')).idle(5);
    // Off line now: Alt-X leaves, where on line it would have kept the call.
    s.calls.key(keys::alt('x'));
    s.run();
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(c.board.waitHungUp());
    EXPECT_TRUE(s.frames.saw(25, 1, "OFF-LINE"));
    EXPECT_NE(s.row(25, 1, 7), "ON-LINE");
    EXPECT_NE(readWholeFile("FW.LOG").find("LOG CLOSED: "), std::string::npos);
    // The key itself never reaches the remote; only the escape does, as from any modem.
    EXPECT_EQ(c.board.received(), "x+++");
  }
}

TEST(TerminalHangUp, AltGOffLineWithNoCallDoesNothing) {
  CallSession s;
  s.calls.key(keys::alt('g')).idle(3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.sent(), "");
  EXPECT_FALSE(s.frames.saw(25, 1, "OFF-LINE"));
}

TEST(TerminalHangUp, AltGOffLineHangsUpACallPlacedByHand) {
  BoardCall c;
  CallSession& s = c.s;
  s.calls.key(keys::alt('a')).text("ATDT5551234\r").idle(3).key(keys::esc)
      .key(keys::alt('g')).idle(5).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(c.board.waitHungUp());
  EXPECT_TRUE(s.frames.saw(25, 1, "OFF-LINE"));
}

TEST(TerminalHangUp, AnotherCardTakingTheCallUpIsToldWhoseCallItIs) {
  BoardCall c;
  CallSession& s = c.s;
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('x'));
  s.run();
  ASSERT_TRUE(s.ended);

  // The same card: straight back on line.
  s.ended = false;
  s.frames.frames.clear();
  s.calls.idle(0.3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_FALSE(s.frames.saw(24, 12, "CALL IN PROGRESS TO "));

  // Another card: told, and on line with the call after a key.
  s.program.card = test::card("Carter", "5559876", test::demoNote);
  s.ended = false;
  s.frames.frames.clear();
  s.calls.then([&] {
    EXPECT_EQ(s.row(24, 12, 36), "CALL IN PROGRESS TO Baker");
  });
  s.calls.key(Key::character(' ')).idle(0.3).text("typed").idle(0.3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(25, 1, "ON-LINE"));
  EXPECT_TRUE(c.board.waitReceived("typed"));
  EXPECT_EQ(c.board.calls(), 1);
  EXPECT_EQ(c.board.received(), "typed");
}

}  // namespace
}  // namespace wren
