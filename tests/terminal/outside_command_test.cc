/*
 * Checks what leaving the terminal for an outside program does to the screen, the call and the
 * working directory, whether through the Alt-E shell, a Wilbox entry or runOutsideCommand itself.
 * Off line the text area comes back empty; during a call its text and cursor return and the call
 * goes on. The last test covers the Ctrl-O form, whose changes count from the next dial.
 */
#include "terminal/outside_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/call_session.h"

namespace wren {
namespace {

using test::CallSession;

TEST(TerminalShell, OffLineTheAreaIsEmptyAfterwardsAndTheStatusLineDrawnAgain) {
  CallSession s;
  // A shell that ends at once stands for the user typing EXIT.
  test::ScopedEnv shell("SHELL", "/bin/true");
  // The log is switched on first, so that the redrawn status line has a switch to show.
  s.calls.key(keys::alt('l')).key(keys::alt('e')).idle(0.1);
  s.run();
  EXPECT_TRUE(s.frames.saw(1, 1, "Type EXIT To Return To Farwire"));
  // Both the first cell of row 1 and the first of row 24 have to carry the colour, in one and the
  // same frame, so the whole area was painted for the shell.
  bool lightCyanOnBlue = false;
  for (const Page& p : s.frames.frames)
    lightCyanOnBlue |= p[0].ch == 'T' && p[0].attr == attributeOf(11, 1) &&
                       p[80 * 23].attr == attributeOf(11, 1);
  EXPECT_TRUE(lightCyanOnBlue);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(s.row(r), std::string(80, ' '));
  EXPECT_EQ(s.attr(1, 1), attributeOf(15, 4));
  EXPECT_EQ(s.row(25, 35, 45), "< Farwire >");
  EXPECT_EQ(s.row(25, 55, 63), " LOG ON  ");
  EXPECT_EQ(s.host.video.cursor().row, 1);
  EXPECT_EQ(s.host.video.cursor().col, 1);
  EXPECT_TRUE(s.host.video.cursor().visible);
}

TEST(TerminalShell, OnLineTheCallTextAndCursorComeBackAndTheCallGoesOn) {
  CallSession s;
  test::ScopedEnv shell("SHELL", "/bin/true");
  s.modem.reply("ATD", "CONNECT");
  // The cursor stands after "second" when the shell starts. " more" has to continue there, which
  // gives "second more" on row 2.
  s.calls.key(keys::alt('d')).idle(3).remote("first\r\nsecond").key(keys::alt('e'))
      .idle(0.1).remote(" more").idle(0.1);
  s.run();
  EXPECT_TRUE(s.frames.saw(1, 1, "Type EXIT To Return To Farwire"));
  EXPECT_EQ(s.row(1, 1, 6), "first ");
  EXPECT_EQ(s.row(2, 1, 12), "second more ");
}

TEST(OutsideCommand, TheDirectoryIsKeptAndTheCommandRuns) {
  CallSession s;
  Terminal t(s.program, {});
  const auto before = std::filesystem::current_path();
  // The command changes to the root directory, so it needs the full path to write its file here.
  // The change must stay within the command: the program's own directory is compared next.
  EXPECT_EQ(runOutsideCommand(t, "cd / && echo ran > \"" + before.string() + "/out\""), 0);
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_TRUE(std::filesystem::exists("out"));
  EXPECT_EQ(s.row(25, 35, 45), "< Farwire >");
}

}  // namespace
}  // namespace wren

namespace wren {
namespace {

TEST(TerminalWilbox, EscChangesNothingAndACommandRunsWithTheAreaPutBack) {
  for (bool choose : {false, true}) {
    SCOPED_TRACE(choose);
    test::CallSession s;
    s.program.settings.menuTitles[0] = "Mark";
    // Leaves the directory as well, to show at the end that the session is still in its own.
    s.program.settings.menuPaths[0] = "cd / && echo ran > \"" +
                                      std::filesystem::current_path().string() + "/out\"";
    s.modem.reply("ATD", "CONNECT");
    s.calls.key(keys::alt('d')).idle(3).remote("call text").idle(0.1);
    Page before{};
    // Copied as a step of the script, after the text has arrived and before Ctrl-L opens the box.
    s.calls.then([&] { before = s.host.video.visible(); });
    s.calls.key(keys::ctrl('l')).key(choose ? Key::character('1') : keys::esc).idle(0.2);
    s.run();
    EXPECT_TRUE(s.frames.saw(7, 35, "< Wilbox >"));
    EXPECT_EQ(std::filesystem::exists("out"), choose);
    // After a command the status line is drawn afresh, "ON-LINE" with it: the screen is
    // as it was either way.
    const Page& after = s.host.video.visible();
    EXPECT_EQ(after, before);
    // "call text" has nine characters, which leaves the cursor in column 10.
    EXPECT_EQ(s.host.video.cursor().col, 10);
    EXPECT_EQ(std::filesystem::current_path().string(), s.dir.path());
  }
}

TEST(TerminalParametersForm, ChangesApplyToTheNextDial) {
  test::CallSession s;
  s.modem.reply("ATD", "BUSY");
  // Down reaches the dial mode, Del removes the old value and "T" replaces it; Esc closes the form
  // with the change kept. The dial then goes out as ATDT.
  s.calls.key(keys::ctrl('o')).key(keys::down).key(keys::del).text("T").key(keys::esc)
      .key(keys::alt('d')).idle(3);
  s.run();
  EXPECT_EQ(s.program.settings.dialMode, "T");
  EXPECT_EQ(s.modem.commands(), std::vector<std::string>{"ATDT5551234"});
  EXPECT_EQ(s.row(4, 13, 63).find("ComPort"), std::string::npos) << "the form is gone";
}

}  // namespace
}  // namespace wren
