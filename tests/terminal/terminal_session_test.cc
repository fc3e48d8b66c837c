/*
 * Plays whole terminal sessions against a scripted modem and caller, and checks what the user saw,
 * what went down the line and how the port was left. A test queues its keys, pauses and remote
 * text on `calls`, and nothing happens until `run()` plays them in order, so modem replies and
 * settings must be in place before that. Afterwards `row` and `attr` read the screen as it ended,
 * while `frames.saw` finds text that was shown at some moment and may be gone again. Two tests use
 * the built-in modem instead, with a phone book entry that leads to a loopback server.
 */
#include "platform/serial_line.h"
#include "terminal/terminal_session.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <random>
#include <vector>

#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/video.h"
#include "support/call_session.h"
#include "terminal/terminal_parameters.h"
#include "support/loopback_server.h"

namespace wren {
namespace {

using test::CallSession;

constexpr std::uint8_t areaColour = attributeOf(15, 4);

// The first two notes each spoil the case of one label, Baud or Pro, and keep the other right, so
// one good label is not enough to start the terminal. The third has neither.
TEST(TerminalEntry, ANoteWithoutBothLabelsInExactCaseStartsNoTerminal) {
  for (const char* note : {"baud=2400 Parity=N,8,1 Duplex=F Pro=Z",
                           "Baud=2400 Parity=N,8,1 Duplex=F PRO=Z", "no settings at all"}) {
    SCOPED_TRACE(note);
    CallSession s(note);
    s.run();
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.frames.saw(23, 52, "Check Note Line Parameters!"));
    // The message has 27 characters and stood in columns 52 to 78; it must be wiped again before
    // the run returns.
    EXPECT_EQ(s.row(23, 52, 78), std::string(27, ' '));
    EXPECT_FALSE(s.host.serial.isOpen());
    EXPECT_EQ(s.host.tonesSounded, 2);
  }
}

TEST(TerminalEntry, ANoteNeitherReadingTakesNamesItsWrongWordAndOpensNoPort) {
  struct Case {
    const char* note;
    const char* message;
  };
  // Each note has a single wrong word, so the message can name no other. The 115200 in the third
  // is a speed that the next test accepts, which leaves the parity as the reason for the refusal.
  const Case cases[] = {
      {"Baud=ABCD Parity=N,8,1 Duplex=F Pro=Z", "BAD BAUD ABCD"},
      {"Baud=2400 Parity=N,9,1 Duplex=F Pro=Z", "BAD PARITY N,9,1"},
      {"Baud=115200 Parity=N,9,1 Duplex=F Pro=Z", "BAD PARITY N,9,1"},
      // A speed the host's lines cannot be set to.
      {"Baud=230400 Parity=N,8,1 Duplex=F Pro=Z", "BAD BAUD 230400"},
      {"Baud=12345 Parity=N,8,1 Duplex=F Pro=Z", "BAD BAUD 12345"},
      {"Baud=19200 Parity=N,8,1 Duplex=X Pro=Z", "BAD DUPLEX X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    CallSession s(c.note);
    // This step runs while the message is still waiting for its key, so the live screen can be
    // checked, colours included. A message starts at column 12: the 13 characters of "BAD BAUD
    // ABCD" end at 11 + 13 = 24.
    s.calls.then([&] {
      EXPECT_EQ(s.row(24, 12, 11 + static_cast<int>(std::string(c.message).size())), c.message);
      EXPECT_EQ(s.attr(24, 12), attributeOf(15, 4));
      EXPECT_EQ(s.row(25, 35, 45), "< Farwire >");
    });
    s.calls.key(Key::character(' '));
    s.run();
    EXPECT_TRUE(s.ended);
    // The blank stretch of 19 columns is wider than the longest message here, the 16 characters of
    // "BAD PARITY N,9,1".
    EXPECT_EQ(s.row(24, 12, 30), std::string(19, ' '));
    EXPECT_TRUE(s.modem.commands().empty());
  }
}

TEST(TerminalEntry, LongSpeedsAreReadByTheNotesWordsInAnyOrder) {
  struct Case {
    const char* note;
    speed_t speed;
    const char* duplex;
    const char* protocol;
  };
  const Case cases[] = {
      {"Baud=115200 Parity=N,8,1 Duplex=F Pro=Z", B115200, "F", "Z"},
      {"Baud=19200 Parity=E,7,1 Duplex=H Pro=K", B19200, "H", "K"},
      {"Pro=Y Duplex=H Parity=N,8,1 Baud=57600", B57600, "H", "Y"},
      // The old fixed places still come first.
      {"Baud=1200 Parity=N,8,1 Duplex=H Pro=A", B1200, "H", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    CardRecord card;
    card.set(CardField::note, c.note);
    // The note is first read on its own, for the fields that the line settings cannot show, and
    // then by a whole session, whose port tells whether the speed really reached the line.
    const std::optional<TerminalParameters> p = terminalParameters(card);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->refusal, "");
    EXPECT_EQ(p->duplex, c.duplex);
    EXPECT_EQ(p->protocolLetter, c.protocol);
    CallSession s(c.note);
    s.calls.key(keys::alt('x'));
    s.run();
    // The settings can still be read after the run because Alt-X leaves the port open.
    const termios line = s.modem.lineSettings();
    EXPECT_EQ(cfgetospeed(&line), c.speed);
  }
}

TEST(TerminalEntry, ReopensThePortWithTheNoteSettingsAndLeavesItOpen) {
  CallSession s;
  s.calls.key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.host.serial.isOpen());
  const termios line = s.modem.lineSettings();
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B2400));
  // CSIZE covers a field of several bits, so it is masked and compared as a whole; PARENB is a
  // single bit, and clear means no parity.
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & PARENB, 0u);
}

TEST(TerminalScreen, StatusLineAndAnEmptyAreaInWhiteOnRed) {
  CallSession s;
  s.calls.idle(0.1);
  s.run();
  EXPECT_EQ(s.host.video.visiblePage(), 0);
  std::string status(80, '\xB1');
  // Offsets in the string count from 0 and screen columns from 1: offset 34 is column 35, so the
  // label fills 35 to 45, and offset 68 puts the help text in 69 to 80.
  status.replace(34, 11, "< Farwire >");
  status.replace(68, 12, " Help=Alt-H ");
  EXPECT_EQ(s.row(25), status);
  EXPECT_EQ(s.attr(25, 1), attributeOf(9, 4));
  EXPECT_EQ(s.attr(25, 35), attributeOf(15, 1));
  EXPECT_EQ(s.attr(25, 80), attributeOf(15, 1));
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(s.row(r), std::string(80, ' '));
  EXPECT_EQ(s.attr(24, 80), areaColour);
}

// Dials with the scripted modem answering "ATD" with `result`, then Esc / Alt-X.
struct DialCase {
  const char* what;
  std::string result;
  const char* message;  // what row 25 showed
  bool online;
};

TEST(TerminalDialling, ResultsOfTheDialCommand) {
  const std::vector<DialCase> cases = {
      {"connect", "CONNECT 2400", "ON-LINE", true},
      {"busy", "BUSY", "BUSY", false},
      {"no carrier", "NO CARRIER", "NO ANSWER", false},
  };
  for (const DialCase& c : cases) {
    SCOPED_TRACE(c.what);
    CallSession s;
    s.modem.reply("ATD", c.result);
    s.calls.key(keys::alt('d')).idle(3).key(keys::alt('x'));
    s.run();
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.frames.saw(25, 1, c.message));
    // The list is compared whole, so a second dial after BUSY or an added hang-up command would
    // fail here as well.
    EXPECT_EQ(s.modem.commands(), std::vector<std::string>{"ATDP5551234"});
    if (!c.online) {
      EXPECT_EQ(s.row(25, 1, 3), "\xB1\xB1\xB1") << "status line drawn again";
    }
    // The modem's reply itself is never shown.
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(s.row(r).find("CONNECT"), std::string::npos);
  }
}

TEST(TerminalDialling, TextThatCameWithTheConnectIsTheCallsFirstText) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT 2400\r\nWelcome aboard");
  // The log is opened before dialling, so it is already running when the modem's answer comes. It
  // must hold the text after the result line but not the result itself.
  s.calls.key(keys::alt('l')).key(keys::alt('d')).idle(3).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.row(1, 1, 14), "Welcome aboard");
  EXPECT_NE(readWholeFile("FW.LOG").find("Welcome aboard\r"), std::string::npos);
  EXPECT_EQ(readWholeFile("FW.LOG").find("CONNECT"), std::string::npos);
}

TEST(TerminalDialling, TheEchoAloneAndOtherRepliesAreIgnoredUntilEsc) {
  CallSession s;
  // The echo with no result after it, then a reply that is no result.
  s.modem.reply("ATD", "5551234\r\nRING");
  s.calls.key(keys::alt('d')).idle(3).remote("\r\nRING\r\n").idle(3).key(keys::esc).idle(3)
      .key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_FALSE(s.frames.saw(25, 1, "ON-LINE"));
  EXPECT_TRUE(s.frames.saw(25, 1, " ABORT CALL "));
  // The echo and both RING replies lead to no command; the hang-up comes from Esc.
  EXPECT_EQ(s.modem.commands(), (std::vector<std::string>{"ATDP5551234", "ATH0"}));
}

// CONNECT alone does not put the call on line. The terminal goes on waiting for carrier, and Esc
// must end that second wait just as it ends the wait for a result.
TEST(TerminalDialling, EscAbandonsTheWaitForCarrierAfterConnectAndHangsUp) {
  CallSession s;
  // A system that answers and at once hangs up: the modem says CONNECT, and no carrier follows.
  test::LoopbackServer remote([](test::Connection&) {});
  // COM1 is the built-in modem for this call.
  test::ScopedEnv builtIn("WRENFOLD_COM1", nullptr);
  test::ScopedEnv book("WRENFOLD_PHONEBOOK", nullptr);
  // The entry can be written only once the server exists, as its port number is part of the line.
  writeWholeFile("WRENDIAL.TXT", "5551234 127.0.0.1:" + std::to_string(remote.port()) + " raw\n");
  // A dial result held past the terminal's read of the echo, so that the remote's hang-up is
  // in by the time CONNECT comes, however fast the simulated clock runs.
  s.calls.key(keys::alt('a')).text("ATS14=20\r").idle(0.5).key(keys::esc)
      .key(keys::alt('d'))
      .until([&] { return remote.finished() >= 1; }, "the remote's hang-up")
      .idle(8).key(keys::esc).idle(3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_FALSE(s.frames.saw(25, 1, "ON-LINE"));
  EXPECT_TRUE(s.frames.saw(25, 1, " ABORT CALL "));
}

TEST(TerminalDialling, TheModifierReplacesTheFirstTildeOnceForTheWholeRun) {
  CallSession s("Baud=2400 Parity=N,8,1 Duplex=F Pro=Z", "~555~1234");
  s.program.settings.dialModifier = "9,";
  s.program.settings.dialMode = "T";
  // BUSY leaves the terminal off line, so the second Alt-D dials again.
  s.modem.reply("ATD", "BUSY");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('d')).idle(3).key(keys::alt('x'));
  s.run();
  // The number keeps what the first dial made of it. "~555~1234" becomes "9,555~1234", and the
  // second dial replaces the tilde that is now the first, which gives "9,5559,1234".
  EXPECT_EQ(s.modem.commands(),
            (std::vector<std::string>{"ATDT9,555~1234", "ATDT9,5559,1234"}));
}

TEST(TerminalOnLine, ReceivedTextIsShownAndTypedKeysSent) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3)
      .remote("Welcome\r\n\x1b[2J\x1b]0;title\x07" "A\bB\r\n")
      .text("hi")
      .key(keys::esc)
      .key(keys::alt('a'))
      .key(keys::home)
      .idle(0.5)
      .key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  // On row 2 the two sequences take 13 columns. The bell takes none, and the backspace steps back
  // over the A, so the B stands in column 14.
  EXPECT_EQ(s.row(1, 1, 7), "Welcome");
  // An escape sequence from the line is glyphs, never a command to the host terminal.
  EXPECT_EQ(s.row(2, 1, 19), "\x1b[2J\x1b]0;title" "B     ");
  // The screen cells do hold the escape bytes, so the frame is rendered as it would go to a host
  // terminal, to show that they are not passed on raw.
  TerminalModel unknown;
  const std::string toHost =
      renderFrame(unknown, s.host.video.visible(), s.host.video.cursor(), RenderOptions{});
  for (const char* sequence : {"\x1b]0;title", "\x07"})
    EXPECT_EQ(toHost.find(sequence), std::string::npos) << "sent to the host terminal as is";
  EXPECT_EQ(s.row(3), std::string(80, ' ')) << "full duplex shows nothing typed";
  const std::string sent = s.sent();
  // Keys without a character go out as a zero byte and their scan code: 1E for Alt-A, 47 for Home.
  // On line, Alt-A is thus sent to the remote and does not open the modem command prompt. The
  // zeros are added as single characters because a string literal would end at them.
  const std::string expected = std::string("hi\x1b") + '\0' + "\x1e" + '\0' + "\x47";
  // This has to stop the test: with fewer bytes the unsigned subtraction below would wrap round
  // and `substr` would throw.
  ASSERT_GE(sent.size(), expected.size());
  EXPECT_EQ(sent.substr(sent.size() - expected.size()), expected);
}

TEST(TerminalOnLine, HalfDuplexEchoesTypingAndBackspaceErases) {
  CallSession s(CallSession::noteWithDuplex('H'));
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).text("abc").key(keys::backspace).text("d")
      .idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.row(1, 1, 4), "abd ");
  // The remote is sent the c and the backspace just as they were typed, five bytes for the three
  // letters left on the screen.
  EXPECT_EQ(s.sent().substr(s.sent().size() - 5), "abc\bd");
}

TEST(TerminalOnLine, DuplexTogglesBetweenFullAndHalf) {
  // Anything but "F" turns into "F" at the first Alt-S.
  CallSession s(CallSession::noteWithDuplex('X'));
  s.modem.reply("ATD", "CONNECT");
  // The first Alt-S turns X into F, so the a is not echoed. The second turns F into half duplex,
  // and the b appears in column 1.
  s.calls.key(keys::alt('s')).key(keys::alt('d')).idle(3).text("a").key(keys::alt('s'))
      .text("b").idle(0.2).key(keys::alt('x'));
  s.run();
  EXPECT_EQ(s.row(1, 1, 2), "b ");
}

TEST(TerminalOnLine, LostCarrierEndsTheCallAndTheTerminalGoesOnOffLine) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  // The carrier drops from within the script, while the terminal is running. The long pause gives
  // it time to notice before Alt-X.
  s.calls.key(keys::alt('d')).idle(3).then([&] { s.modem.hangUp(); }).idle(6)
      .key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(25, 1, "ON-LINE"));
  EXPECT_TRUE(s.frames.saw(25, 1, "OFF-LINE"));
}

TEST(TerminalOnLine, AltXKeepsTheCallAndThePort) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.host.serial.isOpen());
  // An ATH0 after the dial would mean that leaving had hung up the call.
  EXPECT_EQ(s.modem.commands(), std::vector<std::string>{"ATDP5551234"});
  EXPECT_TRUE(s.host.serial.carrier());
}

TEST(TerminalModemCommand, TypedCommandsGoToTheModemAndItsRepliesShow) {
  CallSession s;
  s.calls.key(keys::alt('a')).text("ATI\r").idle(1).key(keys::esc).key(keys::alt('x'));
  s.run();
  // The prompt and the reply are looked for in the recorded frames because Esc wipes the area
  // before the run ends.
  EXPECT_TRUE(s.frames.saw(1, 1, "<ENTER MODEM$ - ESC TO RETURN>"));
  // CR LF OK CR LF: the line feeds are filtered out, each carriage return starts a line.
  EXPECT_TRUE(s.frames.saw(3, 1, "OK"));
  EXPECT_EQ(s.modem.commands(), std::vector<std::string>{"ATI"});
  EXPECT_EQ(s.row(1), std::string(80, ' ')) << "Esc clears the area";
  EXPECT_FALSE(s.host.video.cursor().visible);
}

TEST(TerminalOnLine, AFloodOfEveryByteValueLeavesTheStatusLineWholeAndTheKeyboardAnswering) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(13);
  for (int chunk = 0; chunk < 40; ++chunk) {
    std::string bytes;
    for (int i = 0; i < 1500; ++i) bytes += static_cast<char>(rng() % 256);
    // Long runs of control bytes and half-finished sequences.
    bytes += std::string(200, '\x1b') + "\x1b[12;" + std::string(100, '\x1f') + "\x1b]";
    s.calls.remote(bytes);
  }
  s.calls.key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  std::string status(80, '\xB1');
  status.replace(0, 7, "ON-LINE");
  status.replace(34, 11, "< Farwire >");
  status.replace(68, 12, " Help=Alt-H ");
  EXPECT_EQ(s.row(25), status);
  // The filler between ON-LINE and the middle label must keep its colour too, not just its
  // characters.
  for (int c = 8; c <= 34; ++c) EXPECT_EQ(s.attr(25, c), attributeOf(9, 4));
  const Cursor& cursor = s.host.video.cursor();
  // Row 25 belongs to the status line, so the cursor may go no lower than 24.
  EXPECT_LE(cursor.row, 24);
}

TEST(TerminalOnLine, KeysAreReadWhileTextArrivesWithoutAPause) {
  // Far more than the terminal shows in the time the test takes; the built-in modem's line
  // always has some of it waiting.
  constexpr std::size_t flood = 400u << 20;
  // Set by the server's handler while the session runs, hence atomic. It is declared before the
  // server so that it outlives the handler that refers to it.
  std::atomic<bool> sentAll{false};
  test::LoopbackServer remote([&](test::Connection& c) {
    const std::string block(64 * 1024, 'w');
    // While the call is up and the program reads slower than this sends, the sending waits;
    // it only runs through when the program has taken it all, or has hung up.
    for (std::size_t sent = 0; sent < flood; sent += block.size()) c.send(block);
    sentAll = true;
  });
  CallSession s;
  test::ScopedEnv builtIn("WRENFOLD_COM1", nullptr);
  test::ScopedEnv book("WRENFOLD_PHONEBOOK", nullptr);
  writeWholeFile("WRENDIAL.TXT", "5551234 127.0.0.1:" + std::to_string(remote.port()) + " raw\n");
  // Waiting for the text to show makes sure that the flood has begun before the pause and Alt-X.
  s.calls.key(keys::alt('d'))
      .until([&] { return s.frames.saw(1, 1, "wwww"); }, "the remote's text on the screen")
      .idle(3).key(keys::alt('x'));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_FALSE(sentAll) << "Alt-X was read only after the text stopped";
  EXPECT_TRUE(s.frames.saw(1, 1, "wwww")) << "the screen was shown meanwhile";
  // Alt-X keeps the call, so the server may still be held up in its sending. Closing the port
  // hangs up and lets that loop run through. This must stay below the check of `sentAll`, which
  // the finished loop sets.
  s.host.serial.close();
}

TEST(TerminalOnLine, ACarrierLostUnderTheHelpBoxEndsTheCallAtTheNextPass) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  // No key in the script closes the log or leaves the terminal; the closing line in the log is
  // expected from the end of the call.
  s.calls.key(keys::alt('d')).idle(3).key(keys::alt('l')).key(keys::alt('h'))
      .then([&] { s.modem.hangUp(); }).idle(0.2).key(Key::character(' ')).idle(6);
  s.run();
  EXPECT_TRUE(s.frames.saw(25, 1, "OFF-LINE"));
  EXPECT_NE(readWholeFile("FW.LOG").find("LOG CLOSED: "), std::string::npos);
}

TEST(TerminalHelp, TheBoxShowsUntilAKeyAndTheAreaComesBack) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  s.calls.key(keys::alt('d')).idle(3).remote(std::string(250, '#')).key(keys::alt('h'))
      .key(Key::character('q')).text("z").idle(0.2);
  s.run();
  EXPECT_TRUE(s.frames.saw(3, 54, "\xC9"));
  EXPECT_TRUE(s.frames.saw(4, 55, " ESC = End Call"));
  // The box's top edge lay over a row full of #, so any cell not put back would show.
  EXPECT_EQ(s.row(3, 54, 77), std::string(24, '#'));
  // The key that closed the box is not sent; the next one is.
  const std::string sent = s.sent();
  EXPECT_EQ(sent.substr(sent.size() - 1), "z");
  EXPECT_EQ(sent.find('q'), std::string::npos);
  // 250 characters fill three rows of 80 and ten columns of the fourth, which leaves the cursor at
  // row 4, column 11. The z does not move it, as full duplex shows nothing typed.
  EXPECT_EQ(s.host.video.cursor().row, 4);
  EXPECT_EQ(s.host.video.cursor().col, 11);
}

TEST(TerminalSnapshot, CapturedOnLineAndShownAgainInALaterRun) {
  CallSession s;
  s.modem.reply("ATD", "CONNECT");
  // The form feed clears the text after the capture, so the later run cannot find it left over on
  // the screen.
  s.calls.key(keys::alt('d')).idle(3).remote("captured text").key(keys::alt('c'))
      .remote("\f").idle(0.1).key(keys::alt('x'));
  s.run();
  ASSERT_TRUE(s.program.capture.taken);
  // Both results of the first run are reset, because the captured text stood in its frames too and
  // would satisfy the check below without any snapshot being shown.
  s.ended = false;
  s.frames.frames.clear();
  // There is no Alt-X this time: after Alt-R the run must end on Esc keys alone.
  s.calls.key(keys::alt('r')).key(keys::esc).idle(0.1).key(keys::esc);
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.frames.saw(1, 1, "captured text"));
  EXPECT_TRUE(s.frames.saw(25, 67, "SNAPSHOT"));
}

}  // namespace
}  // namespace wren
