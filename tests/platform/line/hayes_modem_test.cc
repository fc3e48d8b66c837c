/*
 * Drives a HayesModem by hand, with an invented clock and no socket, and compares what it gives
 * out with fixed expectations. The Modem helper holds the modem and the time: a step moves the
 * clock, feeds bytes or ticks, and returns what the program would have read. The tests also play
 * the modem's owner: they collect the dial request, report how the call went with functions such
 * as callAnswered or callDropped, and look at what is meant for the remote and whether a hang-up
 * is asked for. Each table row starts on a new modem, so registers and echo settings do not carry
 * over between rows.
 */
#include "platform/line/hayes_modem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren {
namespace {

using State = HayesModem::State;

// A modem and the time of day; each step feeds bytes or lets time pass and returns what the
// modem sent the program meanwhile.
struct Modem {
  HayesModem m;
  // Seconds. Tests may also assign it directly, which moves the time without a tick.
  double now = 100;

  Modem() { m.setSpeed(2400); }
  // The silence comes before the bytes: the clock moves first, and no tick is made for the time
  // that passed. Only output for the program is returned; bytes for the remote stay in the modem
  // until takeToRemote.
  std::string send(const std::string& bytes, double after = 0) {
    now += after;
    m.fromProgram(bytes, now);
    return m.takeToProgram();
  }
  // Zero still ticks, and a negative value steps the clock back, as the dial test does to look
  // just before a deadline.
  std::string wait(double seconds) {
    now += seconds;
    m.tick(now);
    return m.takeToProgram();
  }
  // Dials and has the call answered at once; the result comes after the dial delay.
  void connect(const std::string& dial = "ATDT5551234\r") {
    send(dial);
    ASSERT_TRUE(m.takeDialRequest());
    m.callAnswered(now);
    // S13 is read back rather than assumed, so a setup line that changed it still gets its full
    // delay. The CONNECT text is dropped here with the return value.
    wait(m.sRegister(HayesModem::toneDelayRegister));
    ASSERT_EQ(m.state(), State::online);
    // Empties the bytes for the remote, so that a test later sees only what it sent itself.
    m.takeToRemote();
  }
};

const std::string ok = "\r\nOK\r\n";
const std::string error = "\r\nERROR\r\n";

TEST(HayesModemCommands, LinesAndTheirAnswers) {
  // The answer is everything the program reads for the step, its own echo first. An echoed return
  // followed by a framed result therefore shows as \r\r\n.
  struct Step {
    std::string sent, answer;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // 256 characters after AT is one too many and gives ERROR, though the echo is still whole. The
  // blank line below has exactly 255 and is accepted.
  const std::string tooLong = "AT" + std::string(256, 'E') + "\r";
  const std::string longestBlank = "AT" + std::string(255, ' ') + "\r";
  // Steps within a row share one modem, so a setting from one shapes the next. Echo happens as
  // bytes arrive, but commands act when the line ends: ATE0 is still echoed itself and only the
  // following AT is not. Likewise ATZ after E0V0 comes back without echo, yet its result is
  // already in words.
  const std::vector<Case> cases = {
      {"reset, echoed, framed", {{"ATZ\r", "ATZ\r" + ok}}},
      {"any letter case", {{"at\r", "at\r" + ok}, {"aT&f\r", "aT&f\r" + ok}}},
      {"a line answers once it ends", {{"AT", "AT"}, {"E1\r", "E1\r" + ok}}},
      {"several commands on one line, blanks between",
       {{"ATX4 L2 M1 I0 &C1 &D2 E1V1Q0\r", "ATX4 L2 M1 I0 &C1 &D2 E1V1Q0\r" + ok}}},
      {"E0 stops the echo", {{"ATE0\r", "ATE0\r" + ok}, {"AT\r", ok}}},
      {"V0 answers in numbers", {{"ATV0\r", "ATV0\r0\r"}, {"ATJ\r", "ATJ\r4\r"}}},
      {"Q1 answers nothing, Q0 again", {{"ATQ1\r", "ATQ1\r"}, {"ATJ\r", "ATJ\r"},
                                        {"ATQ0\r", "ATQ0\r" + ok}}},
      {"Z restores echo and words", {{"ATE0V0\r", "ATE0V0\r0\r"}, {"ATZ\r", ok},
                                     {"AT\r", "AT\r" + ok}}},
      {"registers read and set",
       {{"ATS2?\r", "ATS2?\r\r\n043\r\n" + ok},
        {"ATS7=45 S7?\r", "ATS7=45 S7?\r\r\n045\r\n" + ok},
        {"ATS12?S13?S14?\r", "ATS12?S13?S14?\r\r\n050\r\n\r\n001\r\n\r\n001\r\n" + ok}}},
      {"A/ repeats the last line without a return",
       {{"ATS3?\r", "ATS3?\r\r\n013\r\n" + ok}, {"A/", "A/\r\n013\r\n" + ok}}},
      {"backspace edits the line", {{"ATJ\bE1\r", "ATJ\bE1\r" + ok},
                                    {"AT\bTE1\r", "AT\bTE1\r" + ok}}},
      {"unknown and out-of-range commands",
       {{"ATJ\r", "ATJ\r" + error}, {"ATE2\r", "ATE2\r" + error},
        {"ATS15=1\r", "ATS15=1\r" + error}, {"ATS7=256\r", "ATS7=256\r" + error},
        {"ATS\r", "ATS\r" + error}, {"AT&Q\r", "AT&Q\r" + error}, {"ATH2\r", "ATH2\r" + error},
        {"ATD\r", "ATD\r" + error}, {"ATDT  \r", "ATDT  \r" + error}}},
      {"commands before a mistake still act", {{"ATE0J\r", "ATE0J\r" + error}, {"AT\r", ok}}},
      {"no call to go back to", {{"ATO\r", "ATO\r\r\nNO CARRIER\r\n"}, {"ATH0\r", "ATH0\r" + ok}}},
      {"over 255 characters", {{tooLong, tooLong + error}, {longestBlank, longestBlank + ok}}},
      {"garbage outside a line is echoed and ignored",
       {{"hello\r\n", "hello\r\n"}, {std::string("\0\xff\x80\r", 4), std::string("\0\xff\x80\r", 4)},
        {"AT\r", "AT\r" + ok}}},
      {"NUL and high bytes inside a line",
       {{std::string("AT\0\r", 4), std::string("AT\0\r", 4) + error},
        {"AT\xff\r", "AT\xff\r" + error}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modem modem;
    for (const Step& step : c.steps) EXPECT_EQ(modem.send(step.sent), step.answer) << step.sent;
    EXPECT_EQ(modem.m.state(), State::command);
    // No row may leave a call to place, not even ATD or ATDT with nothing to dial.
    EXPECT_FALSE(modem.m.takeDialRequest());
  }
}

TEST(HayesModemDial, ResultsComeNoSoonerThanARealCall) {
  struct Case {
    const char* what;
    std::string command;
    // A pointer to member, so that each row picks which outcome the owner reports.
    void (HayesModem::*outcome)(double);
    double outcomeAfter;  // seconds after the dial
    // Seconds after the dial as well: the later of the outcome and the delay register. A refusal
    // at 0.1 with a delay of 1 shows BUSY at 1, while an answer at 7 shows at 7.
    double resultAfter;
    std::string result;
    bool carrier;
  };
  const std::vector<Case> cases = {
      {"tone, answered at once", "ATDT5551234\r", &HayesModem::callAnswered, 0.1, 1,
       "\r\nCONNECT 2400\r\n", true},
      {"pulse holds as long", "ATDP5551234\r", &HayesModem::callAnswered, 0.1, 1,
       "\r\nCONNECT 2400\r\n", true},
      {"no T or P dials tone", "ATD5551234\r", &HayesModem::callAnswered, 0.1, 1,
       "\r\nCONNECT 2400\r\n", true},
      {"refused is busy", "ATDT host:23\r", &HayesModem::callRefused, 0.1, 1, "\r\nBUSY\r\n",
       false},
      {"unreachable is no carrier", "ATDT x.invalid\r", &HayesModem::callFailed, 1, 1,
       "\r\nNO CARRIER\r\n", false},
      {"an outcome after the delay comes when it comes", "ATDT5551234\r",
       &HayesModem::callAnswered, 7, 7, "\r\nCONNECT 2400\r\n", true},
      {"our register sets the delay", "ATS13=0DT5551234\r", &HayesModem::callAnswered, 0.5, 0.5,
       "\r\nCONNECT 2400\r\n", true},
      {"pulse register", "ATS14=2DP5551234\r", &HayesModem::callRefused, 0, 2, "\r\nBUSY\r\n",
       false},
      {"tone register apart from pulse", "ATS14=9DT5551234\r", &HayesModem::callRefused, 0, 1,
       "\r\nBUSY\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modem modem;
    const std::string echoed = modem.send(c.command);
    EXPECT_EQ(echoed, c.command);
    auto request = modem.m.takeDialRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(modem.m.state(), State::dialling);
    const double dialled = modem.now;
    // Set directly instead of through wait, so that the outcome is the first thing the modem hears
    // at this time.
    modem.now = dialled + c.outcomeAfter;
    (modem.m.*c.outcome)(modem.now);
    // An outcome at or after the delay must give its result at once, without a tick; an earlier
    // one is held back.
    EXPECT_EQ(modem.m.takeToProgram(), c.outcomeAfter >= c.resultAfter ? c.result : "");
    modem.now = dialled + c.resultAfter;
    if (c.outcomeAfter < c.resultAfter) {
      EXPECT_EQ(modem.m.nextDeadline(), modem.now);
      // Ticks a hundredth before the deadline, where neither result nor carrier may show, then
      // returns to it. With a dial at 100 and a delay of 1, that is 100.99 and then 101.
      EXPECT_EQ(modem.wait(-0.01), "");
      EXPECT_FALSE(modem.m.carrier());
      EXPECT_EQ(modem.wait(0.01), c.result);
    }
    EXPECT_EQ(modem.m.carrier(), c.carrier);
    EXPECT_EQ(modem.m.state(), c.carrier ? State::online : State::command);
  }
}

TEST(HayesModemDial, TheResultWaitsUntilTheEchoIsReadAtMostS7Seconds) {
  struct Case {
    const char* what;
    double readAfter;    // when the program reads the echo; negative: never
    double resultAfter;  // when the result comes
  };
  const Case cases[] = {
      {"read at once: the hold alone", 0.2, 1},
      {"read late: the result follows the read", 3, 3},
      {"never read: S7 seconds", -1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modem modem;
    // Fed directly, since send would take the echo before the modem could be told that the program
    // is behind.
    modem.m.fromProgram("ATDT5551234\r", modem.now);
    const double dialled = modem.now;
    // The echo stands in the owner's buffer, unread.
    modem.m.setProgramBehind(true);
    const std::string echo = modem.m.takeToProgram();
    EXPECT_EQ(echo, "ATDT5551234\r");
    ASSERT_TRUE(modem.m.takeDialRequest());
    modem.m.callAnswered(dialled + 0.1);
    // Unread, the result is due only at the latest time; a waiter wakes then, or at the read.
    EXPECT_EQ(modem.m.nextDeadline(), dialled + 30);
    std::string result;
    int tenth = 1;
    // Tenths up to 40 seconds, past the 30 that S7 allows. Each time is worked out from the count,
    // not summed, so rounding does not build up.
    for (; tenth <= 400 && result.empty(); ++tenth) {
      const double at = tenth / 10.0;
      // Cleared before the tick of the same tenth, so a read at 3.0 can bring the result at 3.0.
      if (c.readAfter >= 0 && at >= c.readAfter) modem.m.setProgramBehind(false);
      modem.now = dialled + at;
      result = modem.wait(0);
    }
    EXPECT_EQ(result, "\r\nCONNECT 2400\r\n");
    // The loop counts once more after the tick that gave the result: a result at 1.0 comes on
    // tenth 10 and leaves 11, hence the one taken off.
    EXPECT_DOUBLE_EQ((tenth - 1) / 10.0, c.resultAfter);
    EXPECT_TRUE(modem.m.carrier());
  }
}

TEST(HayesModemDial, AVoiceDialAnswersOkAndPlacesNoCall) {
  for (const char* command : {"ATDT5551234;\r", "ATDP 555 1234 ; \r"}) {
    SCOPED_TRACE(command);
    Modem modem;
    EXPECT_EQ(modem.send(command), command + ok);
    EXPECT_FALSE(modem.m.takeDialRequest());
    EXPECT_EQ(modem.m.state(), State::command);
    // Longer than the 30 seconds of S7, so a no-answer timer left running would show up as NO
    // CARRIER.
    EXPECT_EQ(modem.wait(40), "");
    EXPECT_FALSE(modem.m.carrier());
    EXPECT_EQ(modem.send("ATH0\r"), "ATH0\r" + ok);
  }
  Modem modem;
  // The semicolon alone is not a number to dial.
  EXPECT_EQ(modem.send("ATDT;\r"), "ATDT;\r" + error);
  // From an escaped call: the one line is the voice call's now.
  modem.connect();
  modem.send("+++", 1.5);
  modem.wait(1.5);
  ASSERT_EQ(modem.m.state(), State::onlineCommand);
  // Clears any earlier request, so the one found below can only come from the voice dial.
  modem.m.takeHangUp();
  EXPECT_EQ(modem.send("ATDT5551234;\r"), "ATDT5551234;\r" + ok);
  EXPECT_TRUE(modem.m.takeHangUp());
  EXPECT_FALSE(modem.m.carrier());
}

TEST(HayesModemDial, TheDialStringAsTyped) {
  struct Case {
    std::string command, dialString;
    bool pulse;
  };
  const Case cases[] = {
      {"ATDT555-1234\r", "555-1234", false},
      {"atdp (555) 1234 \r", "(555) 1234", true},
      {"ATD T bbs.example.org:2323\r", "bbs.example.org:2323", false},
      {"ATE1DTlocalhost\r", "localhost", false},
  };
  // The T or P and the blanks around the number are dropped, while blanks and punctuation inside
  // it stay: "atdp (555) 1234 " gives "(555) 1234". Commands before the D on the same line do not
  // get in the way.
  for (const Case& c : cases) {
    Modem modem;
    modem.send(c.command);
    auto request = modem.m.takeDialRequest();
    ASSERT_TRUE(request) << c.command;
    EXPECT_EQ(request->dialString, c.dialString);
    EXPECT_EQ(request->pulse, c.pulse);
  }
}

TEST(HayesModemDial, NoAnswerAndAbortEndTheAttempt) {
  {
    SCOPED_TRACE("nobody answers within S7 seconds");
    Modem modem;
    modem.send("ATS7=12DT5551234\r");
    modem.m.takeDialRequest();
    // One tenth short of the 12 seconds; the next wait reaches them.
    EXPECT_EQ(modem.wait(11.9), "");
    EXPECT_FALSE(modem.m.takeHangUp());
    EXPECT_EQ(modem.wait(0.1), "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(modem.m.takeHangUp());
    // A connection that comes too late is not taken.
    modem.m.callAnswered(modem.now);
    EXPECT_EQ(modem.wait(10), "");
    EXPECT_FALSE(modem.m.carrier());
  }
  {
    SCOPED_TRACE("a call still answering (a login) waits S7 from its last sign of life");
    Modem modem;
    modem.send("ATS7=12DT5551234\r");
    modem.m.takeDialRequest();
    EXPECT_EQ(modem.wait(10), "");
    modem.m.callProgressing(modem.now);
    // 21.9 seconds after the dial, well past the first limit of 12. The progress at 10 moved the
    // limit to 22, which the wait of 0.1 below reaches.
    EXPECT_EQ(modem.wait(11.9), "");
    EXPECT_FALSE(modem.m.takeHangUp());
    EXPECT_EQ(modem.wait(0.1), "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(modem.m.takeHangUp());
    // Signs of life after the result change nothing.
    modem.m.callProgressing(modem.now);
    modem.m.callAnswered(modem.now);
    EXPECT_EQ(modem.wait(10), "");
    EXPECT_FALSE(modem.m.carrier());
  }
  {
    SCOPED_TRACE("a byte while dialling aborts, and is gone");
    Modem modem;
    modem.send("ATDP5551234\r");
    modem.m.takeDialRequest();
    modem.m.callAnswered(modem.now + 0.5);
    // The call was answered, but its result was still held for the one-second delay, so the first
    // byte aborts it. That A is swallowed; the rest is echoed as stray characters, because without
    // the A it no longer starts a command line.
    EXPECT_EQ(modem.send("ATH0\r", 0.7), "\r\nNO CARRIER\r\nTH0\r");
    EXPECT_TRUE(modem.m.takeHangUp());
    EXPECT_EQ(modem.m.state(), State::command);
    // The CONNECT that was held back must not turn up later.
    EXPECT_EQ(modem.wait(20), "");
    EXPECT_FALSE(modem.m.carrier());
    EXPECT_EQ(modem.send("AT\r"), "AT\r" + ok);
  }
}

TEST(HayesModemOnline, BytesPassBothWaysUnchanged) {
  Modem modem;
  modem.connect();
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Command words and the escape character inside data are data.
  const std::string data = all + "ATH0\r+++ATZ\r";
  // The silence before and after would satisfy the guard time, but the +++ has other data directly
  // on both sides.
  EXPECT_EQ(modem.send(data, 2), "");
  EXPECT_EQ(modem.m.takeToRemote(), data);
  EXPECT_EQ(modem.wait(5), "");
  EXPECT_EQ(modem.m.state(), State::online);
  EXPECT_TRUE(modem.m.passesRemoteData());
}

TEST(HayesModemOnline, EscapeNeedsTheGuardTimeAroundIt) {
  struct Burst {
    double after;
    std::string bytes;
  };
  struct Case {
    const char* what;
    std::string setup;  // a command line before the call
    // Each burst's time is the silence before it. For the first it counts from when the call came
    // up: with a guard of 0.2 seconds, +++ sent 0.1 after connecting does not escape.
    std::vector<Burst> bursts;
    bool escaped;
  };
  const std::vector<Case> cases = {
      {"one second of silence, +++, one second", "", {{1, "+++"}}, true},
      {"paced a hundredth apart", "", {{1.1, "+"}, {0.01, "+"}, {0.01, "+"}}, true},
      {"too soon after data", "", {{1, "x"}, {0.5, "+++"}}, false},
      {"data right after", "", {{1, "+++"}, {0.5, "x"}}, false},
      {"four escape bytes", "", {{1, "++++"}}, false},
      {"escape bytes too far apart", "", {{1, "+"}, {1.2, "++"}}, false},
      {"a shorter guard time", "ATS12=10\r", {{0.25, "+++"}}, true},
      {"the guard shortened, data still too close", "ATS12=10\r", {{0.1, "+++"}}, false},
      {"another escape character", "ATS2=33\r", {{1, "!!!"}}, true},
      {"the old one then is data", "ATS2=33\r", {{1, "+++"}}, false},
      {"an escape character over 127 turns it off", "ATS2=200\r",
       {{1, std::string(3, '\xc8')}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modem modem;
    if (!c.setup.empty()) modem.send(c.setup);
    modem.connect();
    std::string sent;
    for (const Burst& b : c.bursts) {
      EXPECT_EQ(modem.send(b.bytes, b.after), "");
      sent += b.bytes;
    }
    // S12 counts fiftieths of a second: 50 is one second and 10 is 0.2.
    const double guard = modem.m.sRegister(HayesModem::guardRegister) / 50.0;
    EXPECT_EQ(modem.wait(guard * 0.9), "");
    // The last tenth of the guard time. The tiny extra keeps rounding in the summed clock from
    // falling just short of it.
    EXPECT_EQ(modem.wait(guard * 0.1 + 1e-9), c.escaped ? ok : "");
    EXPECT_EQ(modem.m.state(), c.escaped ? State::onlineCommand : State::online);
    // The escape bytes went to the remote like any other.
    EXPECT_EQ(modem.m.takeToRemote(), sent);
    EXPECT_TRUE(modem.m.carrier());
  }
}

TEST(HayesModemOnline, EscapedCallResumesOrHangsUp) {
  Modem modem;
  modem.connect();
  modem.send("+++", 1);
  ASSERT_EQ(modem.wait(1), ok);
  EXPECT_FALSE(modem.m.passesRemoteData());
  EXPECT_EQ(modem.send("ATS2?\r"), "ATS2?\r\r\n043\r\n" + ok);
  EXPECT_EQ(modem.send("ATO\r"), "ATO\r\r\nCONNECT 2400\r\n");
  EXPECT_EQ(modem.m.state(), State::online);
  EXPECT_EQ(modem.send("hello"), "");
  // The remote got the escape bytes and the data after ATO, but none of the command lines typed in
  // between.
  EXPECT_EQ(modem.m.takeToRemote(), "+++hello");
  modem.send("+++", 1);
  ASSERT_EQ(modem.wait(1), ok);
  EXPECT_FALSE(modem.m.takeHangUp());
  EXPECT_EQ(modem.send("ATH0\r"), "ATH0\r" + ok);
  EXPECT_TRUE(modem.m.takeHangUp());
  EXPECT_FALSE(modem.m.carrier());
  EXPECT_EQ(modem.send("ATO\r"), "ATO\r\r\nNO CARRIER\r\n");
}

TEST(HayesModemOnline, ZAndANewDialEndTheEscapedCall) {
  // Neither line hangs up explicitly, yet both must give up the old call; after the dial, carrier
  // stays off while the new call is pending.
  for (const std::string line : {"ATZ\r", "ATDT5550000\r"}) {
    Modem modem;
    modem.connect();
    modem.send("+++", 1);
    modem.wait(1);
    modem.send(line);
    EXPECT_TRUE(modem.m.takeHangUp()) << line;
    EXPECT_FALSE(modem.m.carrier()) << line;
  }
}

TEST(HayesModemOnline, TheRemoteEndingTheCallDropsCarrier) {
  struct Case {
    const char* what;
    bool escaped;
    std::string verbosity;
    std::string result;
  };
  const Case cases[] = {
      {"on line", false, "ATV1\r", "\r\nNO CARRIER\r\n"},
      {"escaped", true, "ATV1\r", "\r\nNO CARRIER\r\n"},
      {"in numbers", false, "ATV0\r", "3\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modem modem;
    // Sent before the call, since the setting has to be in force when the drop is reported.
    modem.send(c.verbosity);
    modem.connect();
    if (c.escaped) {
      modem.send("+++", 1);
      modem.wait(1);
    }
    modem.m.callDropped();
    // Read without a tick: the loss of the call is reported at once, with no delay.
    EXPECT_EQ(modem.m.takeToProgram(), c.result);
    EXPECT_FALSE(modem.m.carrier());
    EXPECT_EQ(modem.m.state(), State::command);
    // Dropped again, or after the modem hung up itself: nothing more.
    modem.m.callDropped();
    EXPECT_EQ(modem.m.takeToProgram(), "");
  }
}

TEST(HayesModemOnline, NumericConnectCodesFollowTheSpeed) {
  struct Case {
    int speed;
    std::string result;
  };
  // The code stands for the line speed, and 110 shares code 1 with 300.
  const Case cases[] = {{300, "1\r"}, {1200, "5\r"}, {2400, "10\r"}, {9600, "12\r"},
                        {19200, "16\r"}, {115200, "19\r"}, {110, "1\r"}};
  for (const Case& c : cases) {
    Modem modem;
    modem.m.setSpeed(c.speed);
    // S13=0 removes the hold, so the result can be read straight after callAnswered without moving
    // the clock.
    modem.send("ATV0S13=0DT1\r");
    modem.m.takeDialRequest();
    modem.m.callAnswered(modem.now);
    EXPECT_EQ(modem.m.takeToProgram(), c.result) << c.speed;
  }
  Modem words;
  words.m.setSpeed(9600);
  words.send("ATS13=0DT1\r");
  words.m.callAnswered(words.now);
  EXPECT_EQ(words.m.takeToProgram(), "\r\nCONNECT 9600\r\n");
}

}  // namespace
}  // namespace wren
