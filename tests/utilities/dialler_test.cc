/*
 * Tests the dialler by queuing keys in a script, running it in a recorded session, then checking
 * the bytes sent, the screen, the time spent and the value returned. Most tests read the bytes
 * from the far end of a pty; the later ones use the built-in modem, where a recording board shows
 * whether a call really went out. Keys and settings must be in place before the dialler runs. A
 * script that ends early is used on purpose, to stop the dialler in mid-call and look at the
 * screen as it stands.
 */
#include "utilities/dialler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/main_screen.h"
#include "core/modem.h"
#include "platform/files/files.h"
#include "platform/error.h"
#include "platform/serial_line.h"
#include "support/card_fixtures.h"
#include "support/deadline.h"
#include "support/modem_peer.h"
#include "support/recording_board.h"
#include "support/session.h"
#include "utilities/error_report.h"

namespace wren {
namespace {

CardRecord phones(const std::string& phone1, const std::string& phone2) {
  CardRecord c = test::card("Baker", phone1);
  c.set(CardField::phone2, phone2);
  return c;
}

// One card on the main screen's form, and a pty standing in for the modem on COM1.
struct Dialling : test::Session {
  // The card goes through the file and back, so the program sees its numbers as the file stores
  // them, cut to the field's width. showCard must come before any dialling because the selection
  // recolours numbers already on the form. The port is opened last, and only on request, so that a
  // test can dial through a closed one.
  explicit Dialling(const CardRecord& card, bool portOpen = true) {
    test::writeCardFile("WREN.WFL", {card});
    program.cardFileName = "WREN.WFL";
    program.cardFile.open("WREN.WFL");
    program.cardCount = 1;
    program.card = program.cardFile.readCard(1);
    showCard(program);
    if (portOpen) test::openCom1(host.serial);
  }

  // Runs the dialler until it leaves or the script runs out; Next::quit when it did not leave.
  Next dial(bool fromSearch = false) {
    // If the script runs out, the assignment in the lambda never happens and this value stands. A
    // test that expects reloadCardFile or dispatch therefore also proves that the dialler returned
    // by itself.
    Next next = Next::quit;
    run([&] { next = dialCard(program, fromSearch); });
    return next;
  }

  // Everything the program sent so far: a marker written after it comes back last, so the
  // read needs no guess at how much to wait for.
  std::string sent() {
    // The marker also ends the read, so a number under test must not hold a '#'.
    host.serial.write("#");
    std::string got;
    while (got.empty() || got.back() != '#') {
      std::string more = modem.read(1, 2.0);
      // An empty read gives up, so a lost marker shows as a wrong string in the test and not as an
      // endless loop.
      if (more.empty()) break;
      got += more;
    }
    if (!got.empty() && got.back() == '#') got.pop_back();
    return got;
  }

  // Members are built before the constructor's body runs, so the peer already exists when openCom1
  // is called there.
  test::ModemPeer modem;
};

constexpr std::uint8_t selected = attributeOf(1, 2);
constexpr std::uint8_t plain = attributeOf(14, 1);

TEST(DialCard, DialsTheSelectedNumberAndHangsUpAtTheNextKey) {
  struct Case {
    const char* what;
    std::string phone1, phone2, modifier, mode;
    std::vector<Key> keys;
    std::string sent;
  };
  const Key space = Key::character(' ');
  // Each case gives phone1, phone2, modifier, dial mode, keys and the bytes expected. In the
  // first, the tilde of 9~555-1234 becomes two commas and mode P follows ATD, so Enter sends
  // ATDP9,,555-1234 and a return; the space then sends ATH0 and a return. Where a case dials, its
  // last key is the one that hangs up.
  const std::vector<Case> cases = {
      {"modifier for the tilde", "9~555-1234", "", ",,", "P", {keys::enter, space},
       "ATDP9,,555-1234\rATH0\r"},
      {"tone dialling", "555-1234", "", "", "T", {keys::enter, space}, "ATDT555-1234\rATH0\r"},
      {"only the first tilde replaced", "9~555~1234", "", "W", "T", {keys::enter, space},
       "ATDT9W555~1234\rATH0\r"},
      {"leading tilde, empty modifier", "~5551234", "", "", "P", {keys::enter, space},
       "ATDP5551234\rATH0\r"},
      {"any key hangs up", "5551234", "", "", "P", {keys::enter, keys::function(1)},
       "ATDP5551234\rATH0\r"},
      {"other keys ignored before Enter", "5551234", "", "", "P",
       {Key::character('x'), keys::left, keys::enter, keys::esc}, "ATDP5551234\rATH0\r"},
      {"Down selects phone2", "111", "222", "", "P", {keys::down, keys::enter, space},
       "ATDP222\rATH0\r"},
      {"Up selects phone2 too", "111", "222", "", "P", {keys::up, keys::enter, space},
       "ATDP222\rATH0\r"},
      {"Down twice is back on phone1", "111", "222", "", "P",
       {keys::down, keys::down, keys::enter, space}, "ATDP111\rATH0\r"},
      {"only phone2: preselected, Up and Down ignored", "", "222", "", "P",
       {keys::down, keys::up, keys::down, keys::enter, space}, "ATDP222\rATH0\r"},
      {"only phone1: Up and Down ignored", "111", "", "", "P",
       {keys::down, keys::up, keys::down, keys::enter, space}, "ATDP111\rATH0\r"},
      {"inner blanks kept", "1 800 555", "", "", "P", {keys::enter, space},
       "ATDP1 800 555\rATH0\r"},
      {"carriage return in the number dropped", "555\r1234", "", "", "P", {keys::enter, space},
       "ATDP5551234\rATH0\r"},
      {"control and high bytes dropped", "\x1b" "555\x7f-12\xff" "34\n", "", "", "P",
       {keys::enter, space}, "ATDP555-1234\rATH0\r"},
      {"control bytes of the modifier dropped", "9~5551234", "", ",\r,\x01", "P",
       {keys::enter, space}, "ATDP9,,5551234\rATH0\r"},
      {"a dial type holding a return", "5551234", "", "", "T\r", {keys::enter, space},
       "ATDT5551234\rATH0\r"},
      {"Esc sends nothing", "5551234", "", "", "P", {keys::esc}, ""},
      {"both blank sends nothing", "", "", "", "P", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new session for each case keeps selection, settings and unread bytes from one case out of
    // the next.
    Dialling s(phones(c.phone1, c.phone2));
    s.program.settings.dialModifier = c.modifier;
    s.program.settings.dialMode = c.mode;
    for (Key k : c.keys) s.script.key(k);
    EXPECT_EQ(s.dial(), Next::reloadCardFile);
    EXPECT_EQ(s.sent(), c.sent);
    // The key that hung up was taken, not left for the main screen.
    EXPECT_FALSE(s.host.keyboard.keyWaiting());
  }
}

TEST(DialCard, SelectionColoursFollowUpAndDown) {
  Dialling s(phones("111-1111", "222-2222"));
  // With no key in the script the dialler stops at its first wait, which leaves the opening
  // selection on the screen. The number is eight characters from column 24, so column 31 is its
  // last and column 32 the first blank after it.
  s.dial();
  EXPECT_EQ(s.attr(20, 24), selected);
  EXPECT_EQ(s.attr(20, 31), selected);
  EXPECT_EQ(s.attr(20, 32), plain);  // only the number, not the blanks after it
  EXPECT_EQ(s.attr(21, 24), plain);

  s.script.key(keys::down);
  // This second run starts again with phone1 selected, so one Down is enough to reach phone2 on
  // row 21.
  s.dial();
  EXPECT_EQ(s.attr(20, 24), plain);
  EXPECT_EQ(s.attr(21, 24), selected);
  EXPECT_EQ(s.row(21, 24, 31), "222-2222");

  // Esc needs a session of its own to show that leaving takes the colour off both rows, the one
  // selected last included.
  Dialling esc(phones("111-1111", "222-2222"));
  esc.script.key(keys::down).key(keys::esc);
  esc.dial();
  EXPECT_EQ(esc.attr(20, 24), plain);
  EXPECT_EQ(esc.attr(21, 24), plain);
}

TEST(DialCard, OnlyPhone2IsPreselected) {
  Dialling s(phones("", "222-2222"));
  // Up would move to phone1 if the dialler did not pass over a blank number.
  s.script.key(keys::up);
  s.dial();
  EXPECT_EQ(s.attr(21, 24), selected);
  EXPECT_EQ(s.attr(20, 24), plain);
}

TEST(DialCard, BlankNumbersLeaveAtOnceShowingNothing) {
  Dialling s(phones("", ""));
  const Page before = s.host.video.visible();
  // This key is a probe: it must still be in the script afterwards.
  s.script.key(keys::enter);
  EXPECT_EQ(s.dial(), Next::reloadCardFile);
  EXPECT_EQ(s.host.video.visible(), before);
  EXPECT_FALSE(s.script.empty());  // no key was read
}

TEST(DialCard, MessagesShowWhileTheCallIsOnAndGoAfterwards) {
  Dialling s(phones("9~555-1234", ""));
  s.program.settings.dialModifier = ",,";
  // No key follows Enter, so the script ends while the call is on and the messages stay up to be
  // read.
  s.script.key(keys::enter);
  const double start = s.host.clock.timeOfDay();
  s.dial();  // waits for the key that hangs up
  // ATDP, the 11 characters of the number and the return make the 16 bytes timed below. The marker
  // that sent() writes must take no time on the session's clock, or the sum of 1.66 seconds would
  // not hold.
  EXPECT_EQ(s.sent(), "ATDP9,,555-1234\r");
  EXPECT_EQ(s.row(23, 52, 80), "DIALING 9,,555-1234          ");
  EXPECT_EQ(s.row(25, 4, 56), "PICK UP PHONE WHEN RINGING BEGINS AND PRESS SPACE BAR");
  EXPECT_EQ(s.attr(23, 52), attributeOf(10, 1));
  EXPECT_EQ(s.attr(25, 4), attributeOf(10, 1));
  // 0.01 second before each of the 16 bytes, then 1.5 seconds for the modem to act.
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 16 * 0.01 + 1.5, 1e-6);
}

TEST(DialCard, AfterTheCallTheNumberStandsPlainAndTheMessagesAreGone) {
  Dialling s(phones("9~555-1234", "222"));
  s.program.settings.dialModifier = ",,";
  s.script.key(keys::enter).key(Key::character(' '));
  const double start = s.host.clock.timeOfDay();
  EXPECT_EQ(s.dial(), Next::reloadCardFile);
  EXPECT_EQ(s.row(23, 52, 78), std::string(27, ' '));
  EXPECT_EQ(s.row(25, 4, 66), std::string(63, ' '));
  EXPECT_EQ(s.attr(25, 4), attributeOf(10, 1));
  // The form shows the number as stored, with its tilde, and not the form that was dialled.
  EXPECT_EQ(s.row(20, 24, 33), "9~555-1234");
  EXPECT_EQ(s.attr(20, 24), plain);
  // Both commands paced, each followed by 1.5 seconds.
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, (16 + 5) * 0.01 + 3.0, 1e-6);
}

TEST(DialCard, ALongDialledNumberStopsAtTheScreenEdgeAndIsClearedWhole) {
  for (bool hungUp : {false, true}) {
    SCOPED_TRACE(hungUp ? "after the call" : "during the call");
    // The field keeps the tilde and 17 digits. With the ten letters in place of the tilde, 27
    // characters are dialled. After "DIALING " only 21 of the 29 columns from 52 to 80 are left,
    // so the screen shows the letters and 11 digits.
    Dialling s(phones("~123456789012345678", ""));  // cut to the field's 18 bytes
    s.program.settings.dialModifier = "ABCDEFGHIJ";
    // Text running past column 80 would wrap onto this row, so it is compared before and after.
    const std::string row24 = s.row(24);
    s.script.key(keys::enter);
    if (hungUp) s.script.key(Key::character(' '));
    s.dial();
    EXPECT_EQ(s.row(23, 52, 80), hungUp ? std::string(29, ' ') : "DIALING ABCDEFGHIJ12345678901");
    EXPECT_EQ(s.row(24), row24);
    // The modem still gets the whole number.
    EXPECT_EQ(s.sent(), std::string("ATDPABCDEFGHIJ12345678901234567\r") + (hungUp ? "ATH0\r" : ""));
  }
}

TEST(DialCard, FromASearchEveryWayOutReturnsToTheSearch) {
  struct Case {
    const char* what;
    std::string phone1;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      {"Esc", "5551234", {keys::esc}},
      {"after the call", "5551234", {keys::enter, Key::character(' ')}},
      {"no number", "", {}},
  };
  for (const Case& c : cases) {
    // The same way out is tried with both values of the flag, so the result can depend on nothing
    // but where the dialler was called from.
    for (bool fromSearch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (fromSearch ? " from a search" : " from the main screen"));
      Dialling s(phones(c.phone1, ""));
      for (Key k : c.keys) s.script.key(k);
      EXPECT_EQ(s.dial(fromSearch), fromSearch ? Next::dispatch : Next::reloadCardFile);
    }
  }
}

TEST(DialCard, AClosedPortIsReportedAsAPortError) {
  Dialling s(phones("5551234", ""), /*portOpen=*/false);
  s.script.key(keys::enter).key(Key::character(' '));
  try {
    s.dial();
    // Reached only if no exception came out of the dialler.
    FAIL() << "dialling through a closed port went unnoticed";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::badFileNameOrNumber);
    // The report stands alone: the call's messages are gone before it is shown.
    s.run([&] { reportError(s.program, e.number()); });
    // The expected text fills all 80 columns (19 + 33 + 28), so any rest of the longer pick-up
    // message on row 25 would make it fail.
    EXPECT_TRUE(s.frames.saw(25, 1, std::string(19, ' ') + "ERROR NUMBER  52  - PRESS ANY KEY" +
                                        std::string(28, ' ')));
    EXPECT_EQ(s.row(23, 52, 80), std::string(29, ' '));
    EXPECT_EQ(s.attr(20, 24), plain);
  }
}

TEST(DialNumber, IsTheDiallerFromTheMainScreen) {
  Dialling s(phones("5551234", ""));
  s.script.key(keys::enter).key(Key::character(' '));
  Key key = keys::alt('d');
  Next next = Next::quit;
  // The entry point from the main screen must give the same bytes and result as dialCard called
  // with fromSearch false.
  s.run([&] { next = dialNumber(s.program, key); });
  EXPECT_EQ(next, Next::reloadCardFile);
  EXPECT_EQ(s.sent(), "ATDP5551234\rATH0\r");
}

// The dialler on the built-in modem, whose phone book leads the card's number to a board.
struct BuiltInDialling {
  // The port stays closed while s is built, because the environment settings and the board are
  // made after it. Only this body, which runs last, can write the board's phone book entry and
  // then open the port.
  BuiltInDialling() : s(phones("5551234", ""), /*portOpen=*/false) {
    writeWholeFile("WRENDIAL.TXT", board.phoneBookEntry("5551234"));
    test::openCom1(s.host.serial);
    s.program.settings.dialMode = "T";
  }

  // A data call placed by hand, as in the terminal's modem command mode, and left up.
  void placeDataCall() {
    // E0 turns the modem's echo off, and it stays off for the commands that follow. Without a
    // semicolon at the end, DT places a data call, which the phone book leads to the board.
    s.host.serial.write("ATE0DT5551234\r");
    const auto deadline = test::after(30);
    while (!s.host.serial.carrier() && test::SteadyClock::now() < deadline) {
      s.host.serial.readWaiting();
      // The sleep lets real time pass for the connection, while host.pause lets the session's own
      // time pass. The deadline keeps a call that never connects from hanging the test.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      s.host.pause(0.1);
    }
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // goes on.
    ASSERT_TRUE(s.host.serial.carrier());
    // The answers to the dial are taken here so that later reads hold only what comes after.
    s.host.serial.readWaiting();
  }

  Dialling s;
  test::ScopedEnv builtIn{"WRENFOLD_COM1", nullptr};
  test::ScopedEnv book{"WRENFOLD_PHONEBOOK", nullptr};
  test::RecordingBoard board;
};

TEST(DialCardBuiltInModem, AVoiceCallConnectsNoSystemOfThePhoneBook) {
  BuiltInDialling d;
  d.s.script.key(keys::enter).key(Key::character(' '));
  EXPECT_EQ(d.s.dial(), Next::reloadCardFile);
  // The modem's echo and answers: a voice dial, then the hang-up.
  EXPECT_EQ(d.s.host.serial.readWaiting(), "ATDT5551234;\r\r\nOK\r\nATH0\r\r\nOK\r\n");
  // A call that should not happen cannot be waited for, so this gives a wrongly placed one time to
  // reach the board before the count is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(d.board.calls(), 0);
  EXPECT_FALSE(d.s.host.serial.carrier());
}

TEST(DialCardBuiltInModem, ADataCallLeftUpIsEndedFirstAndNoCommandReachesTheRemote) {
  BuiltInDialling d;
  d.placeDataCall();
  ASSERT_EQ(d.board.calls(), 1);
  d.s.script.key(keys::enter).key(Key::character(' '));
  EXPECT_EQ(d.s.dial(), Next::reloadCardFile);
  // The wait comes before the bytes are compared, so that they are read once the call is over.
  EXPECT_TRUE(d.board.waitHungUp());
  // The escape is data too, as with any modem; the commands after it are the modem's.
  EXPECT_EQ(d.board.received(), "+++");
  // Still one call: the voice dial that followed the hang-up did not reach the board as a second
  // one.
  EXPECT_EQ(d.board.calls(), 1);
  EXPECT_FALSE(d.s.host.serial.carrier());
}

TEST(HangUpModem, EscapesACallThatIsUpBeforeAth0) {
  BuiltInDialling d;
  d.placeDataCall();
  d.s.run([&] { hangUpModem(d.s.host); });
  EXPECT_TRUE(d.board.waitHungUp());
  EXPECT_EQ(d.board.received(), "+++");
  EXPECT_FALSE(d.s.host.serial.carrier());
  // Without a call it is the plain command, with no guard time around anything.
  d.s.host.serial.readWaiting();
  const double start = d.s.host.clock.timeOfDay();
  hangUpModem(d.s.host);
  // Five bytes at 0.01 second each. The 1.5 seconds that dialCard spends after its hang-up are not
  // part of hangUpModem.
  EXPECT_NEAR(d.s.host.clock.timeOfDay() - start, 5 * 0.01, 1e-6);
  // Only the answer comes back, without the command, because placeDataCall turned the echo off.
  EXPECT_EQ(d.s.host.serial.readWaiting(), "\r\nOK\r\n");
}

TEST(NumberToDial, ReplacesTheFirstTildeAndKeepsPrintableBytes) {
  struct Case {
    std::string number, modifier, dialled;
  };
  // "~~" with W gives "W~", as only the first tilde is replaced, and a modifier that is itself a
  // tilde is not replaced again. In the fifth case the number's return and tab and the modifier's
  // return are all dropped, which leaves nothing. The last literal is split so that the 1 is not
  // read as part of the hex escape.
  for (const Case& c : std::vector<Case>{{"9~555", ",,", "9,,555"},
                                         {"~~", "W", "W~"},
                                         {"~", "", ""},
                                         {"555", ",,", "555"},
                                         {"\r~\t", "\r", ""},
                                         {"a~b", "~", "a~b"},
                                         {"\x80\xfe" "1", "", "1"}}) {
    EXPECT_EQ(numberToDial(c.number, c.modifier), c.dialled) << "number '" << c.number << "'";
  }
}

}  // namespace
}  // namespace wren
