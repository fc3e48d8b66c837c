#include "terminal/dial_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/call_session.h"

namespace wren {
namespace {

using test::CallSession;

TEST(DialReply, ResultsCountAfterTheEchoOfTheNumber) {
  struct Case {
    const char* name;
    std::string chunk;
    DialResult result;
    std::string remote;
  };
  const Case cases[] = {
      {"the echo alone", "ATDT5551234\r", DialResult::none, ""},
      {"echo and CONNECT", "ATDT5551234\r\r\nCONNECT 2400\r\nHello", DialResult::connect,
       "Hello"},
      {"echo and BUSY", "ATDT5551234\r\r\nBUSY\r\n", DialResult::busy, ""},
      {"echo and NO CARRIER", "ATDT5551234\r\r\nNO CARRIER\r\n", DialResult::noCarrier, ""},
      {"echo and RING", "ATDT5551234\r\r\nRING\r\n", DialResult::none, ""},
      {"a result alone", "\r\nCONNECT\r\n", DialResult::connect, ""},
      // V0: the numeric forms, each on a line of its own.
      {"echo and 1", "ATDT5551234\r1\r", DialResult::connect, ""},
      {"echo and 10", "ATDT5551234\r10\rWelcome", DialResult::connect, "Welcome"},
      {"echo and 7", "ATDT5551234\r7\r", DialResult::busy, ""},
      {"echo and 3", "ATDT5551234\r3\r", DialResult::noCarrier, ""},
      {"echo and 2 (RING)", "ATDT5551234\r2\r", DialResult::none, ""},
      {"a code alone", "3\r", DialResult::noCarrier, ""},
      // The digits of the number itself are no result, nor a code still arriving.
      {"a number of one digit", "ATDT1\r", DialResult::none, ""},
      {"a code cut short", "ATDT5551234\r1", DialResult::none, ""},
      // A word in the echo's place does not count before it.
      {"CONNECT before the echo", "CONNECT ATDT5551234\r", DialResult::none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string number = std::string(c.name) == "a number of one digit" ? "1" : "5551234";
    const DialReply reply = readDialReply(c.chunk, number);
    EXPECT_EQ(reply.result, c.result);
    if (c.result != DialResult::none) {
      EXPECT_EQ(c.chunk.substr(reply.remoteFrom), c.remote);
    }
  }
}

// A modem with echo on, answering in the same write as the echo or a moment after it: the
// call goes on line either way, and the reply is never shown.
TEST(DialReply, AnEchoingModemThatAnswersAtOnceOrLaterPutsTheCallOnLine) {
  struct Case {
    const char* name;
    bool sameWrite;
    std::string result;
  };
  const Case cases[] = {
      {"same write", true, "CONNECT 2400"},
      {"same write, numeric", true, "10"},
      {"after the pause", false, "CONNECT 2400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallSession s;
    if (c.sameWrite)
      s.modem.setEchoWithResult(true);
    else
      s.modem.setEcho(true);
    s.modem.reply("ATD", c.result);
    s.calls.key(keys::alt('d')).idle(16).remote("Welcome").idle(0.2).key(keys::alt('x'));
    s.run();
    EXPECT_TRUE(s.frames.saw(25, 1, "ON-LINE"));
    EXPECT_EQ(s.row(1, 1, 7), "Welcome");
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(s.row(r).find("5551234"), std::string::npos);
  }
}

TEST(DialReply, BusyInTheEchosChunkEndsTheCall) {
  CallSession s;
  s.modem.setEchoWithResult(true);
  s.modem.reply("ATD", "BUSY");
  s.calls.key(keys::alt('d')).idle(20).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(25, 1, "BUSY"));
  EXPECT_FALSE(s.frames.saw(25, 1, "ON-LINE"));
}

}  // namespace
}  // namespace wren
