/*
 * Drives a HostTerminal over a real pseudo-terminal and checks both ends of it: the line settings
 * seen on the slave and the bytes that reach the master. Output is either searched for escape
 * sequences or fed to a VtScreen, which turns it into rows, colours and a cursor position. Keys go
 * the other way, typed on the master, read by fetch into a Keyboard and emptied out by takeAll.
 * Reading output uses it up, so a check sees what was written since the last read. Where the
 * program must stop or die, it runs in a child process.
 */
#include "platform/terminal/host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/serial_line.h"
#include "platform/terminal/vt_screen.h"
#include "support/deadline.h"
#include "support/modem_peer.h"

namespace wren {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A pseudo-terminal: the program's side is `slave`, the test plays the user's terminal on
// `master`.
struct Pty {
  // The slave's settings are saved here, before a HostTerminal has touched them, so this must come
  // first for isCooked to have a true picture to compare with. Without the pair no test could go
  // on, so a failed openpty ends the run.
  explicit Pty(int rows = 25, int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::abort();
    // With O_NONBLOCK a read that finds nothing returns at once, and a write the pty cannot take
    // in full comes back short, which the check in type reports instead of hanging.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    tcgetattr(slave, &cooked);
  }
  ~Pty() {
    // HangUpEndsTheProgram closes the master itself and sets it to -1, so that the same number is
    // not closed again here.
    if (master >= 0) close(master);
    close(slave);
  }
  // Everything the program wrote, once it has been quiet for a moment (the pty hands bytes
  // over asynchronously).
  std::string output() {
    std::string out;
    pollfd p{master, POLLIN, 0};
    // The 150 ms wait starts over after each chunk, so a call lasts at least that long even when
    // nothing comes.
    while (poll(&p, 1, 150) > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      // After a hang-up poll keeps calling the descriptor ready, so stopping at an error or end of
      // file is what ends the loop.
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // What comes up to and with `text`, for output that a busy machine may be slow to produce.
  std::string outputUntil(const std::string& text) {
    std::string out;
    // At the deadline the loop gives up and returns what it has, so a missing text fails the
    // caller's check instead of hanging. The search covers everything gathered, so a text split
    // over two reads is found. The result may also hold bytes that came after the text.
    const auto deadline = test::after(30);
    while (out.find(text) == std::string::npos && test::SteadyClock::now() < deadline)
      out += output();
    return out;
  }
  void type(const std::string& bytes) {
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // This only sets the size. openpty does not make the slave the test's controlling terminal, so
  // no SIGWINCH follows by itself, and the tests raise it afterwards.
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  termios now() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  // Compares the fields one by one with the saved copy. VMIN and VTIME are included because raw
  // mode sets both to 0, and a restore that forgot them would leave the user's line changed.
  bool isCooked() const {
    termios t = now();
    return t.c_iflag == cooked.c_iflag && t.c_oflag == cooked.c_oflag &&
           t.c_lflag == cooked.c_lflag && t.c_cflag == cooked.c_cflag &&
           t.c_cc[VMIN] == cooked.c_cc[VMIN] && t.c_cc[VTIME] == cooked.c_cc[VTIME];
  }

  int master = -1;
  int slave = -1;
  termios cooked{};
};

// Each flag here would get between the user's keys and the program: ISIG turns Ctrl-C into a
// signal, ICANON holds bytes back until Enter, ICRNL makes CR into NL, and IXON takes Ctrl-S and
// Ctrl-Q. With OPOST off, output passes through unchanged. VMIN and VTIME at 0 make a read return
// at once with whatever is there.
void expectRaw(const termios& t) {
  EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | BRKINT), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

std::vector<Key> takeAll(Keyboard& keyboard) {
  std::vector<Key> keys;
  while (keyboard.keyWaiting()) keys.push_back(keyboard.takeKey());
  return keys;
}

// The colour environment is the user's; tests that set it put it back.
class ColourTerm {
 public:
  explicit ColourTerm(const char* value) {
    const char* old = std::getenv("COLORTERM");
    had_ = old != nullptr;
    // Copied into a string, because the text getenv points to may not survive the setenv or
    // unsetenv that follows.
    if (had_) old_ = old;
    if (value)
      setenv("COLORTERM", value, 1);
    else
      unsetenv("COLORTERM");
  }
  ~ColourTerm() {
    if (had_)
      setenv("COLORTERM", old_.c_str(), 1);
    else
      unsetenv("COLORTERM");
  }

 private:
  // Tells a variable that was unset from one that was set but empty, which old_ alone could not.
  bool had_ = false;
  std::string old_;
};

TEST(HostTerminal, StartMakesTheLineRawAndStopPutsItBack) {
  Pty pty;
  struct sigaction before {};
  // With a null new action sigaction only reads the handler in place. The second call, after the
  // terminal is gone, must find the same one.
  sigaction(SIGTERM, nullptr, &before);
  {
    HostTerminal terminal(pty.slave, pty.slave);
    terminal.start();
    expectRaw(pty.now());
    // The wait is for the cursor being hidden; the switch to the alternate screen and the end of
    // automatic wrapping are expected in the same output.
    const std::string started = pty.outputUntil("\x1b[?25l");
    EXPECT_TRUE(contains(started, "\x1b[?1049h"));
    EXPECT_TRUE(contains(started, "\x1b[?7l"));
    EXPECT_TRUE(contains(started, "\x1b[?25l"));
    terminal.stop();
    EXPECT_TRUE(pty.isCooked());
    const std::string stopped = pty.outputUntil("\x1b[?1049l");
    EXPECT_TRUE(contains(stopped, "\x1b[?1049l"));
    EXPECT_TRUE(contains(stopped, "\x1b[?7h"));
    EXPECT_TRUE(contains(stopped, "\x1b[?25h"));
    // A second stop in a row must write nothing, so the restoring sequences go out once.
    terminal.stop();
    EXPECT_EQ(pty.output(), "");
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(HostTerminal, PresentDrawsTheVisiblePageAndThenOnlyChanges) {
  Pty pty;
  test::VtScreen vt(25, 80);
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  VideoMemory video;
  video.setColour(14, 1);
  video.locate(3, 5);
  video.print("Hello \xC9\xCD\xBB");
  // The last cell is the hard one: a terminal that wrapped after it would scroll the whole page
  // up, which the check of vt.scrolls would show.
  video.locate(25, 80);
  video.print("\x01");
  // The cursor must end at row 3, column 10, where the program put it, and not beside the glyph
  // drawn in row 25.
  video.locate(3, 10);
  video.showCursor(true);
  terminal.present(video);
  vt.feed(pty.output());
  EXPECT_TRUE(vt.problems.empty()) << vt.problems.front();
  EXPECT_EQ(vt.rowText(3), "    Hello ╔═╗");
  EXPECT_EQ(vt.rowText(25), std::string(79, ' ') + "☺");
  // The PC and ANSI colour numbers have the red and blue bits the other way round. PC 14 is 8+4+2
  // and becomes 8+2+1 = 11; PC 1 becomes 4.
  EXPECT_EQ(vt.at(3, 5).fg, test::VtColour::ansi(11));  // yellow
  EXPECT_EQ(vt.at(3, 5).bg, test::VtColour::ansi(4));   // blue
  EXPECT_EQ(vt.cursorRow, 3);
  EXPECT_EQ(vt.cursorCol, 10);
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_EQ(vt.scrolls, 0);

  terminal.present(video);
  EXPECT_EQ(pty.output(), "");

  // Only the H is overwritten. The screen fed before still holds the rest, so the row reads right
  // only if the new bytes leave the other cells alone.
  video.locate(3, 5);
  video.print("J");
  terminal.present(video);
  vt.feed(pty.output());
  EXPECT_EQ(vt.rowText(3), "    Jello ╔═╗");
}

// A command run from the program writes on the screen the program cleared for it, not on
// what the user's shell showed before the program started.
TEST(HostTerminal, HandingOverShowingLeavesThePageForTheChild) {
  Pty pty;
  test::VtScreen vt(25, 80);
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  VideoMemory video;
  video.setColour(11, 1);
  video.clearScreen();
  video.locate(25, 35);
  video.setColour(15, 1);
  video.print("< Farwire >");
  // Back to the colour the page was cleared in, which is the one expected for the child's text: 11
  // is 8+2+1 and comes out as ANSI 8+2+4 = 14.
  video.setColour(11, 1);
  video.locate(1, 1);
  video.showCursor(false);
  terminal.present(video);
  vt.feed(pty.output());
  terminal.handOverShowing(video);
  vt.feed(pty.output());
  // What the child writes lands at the top left, in the colour the screen was cleared in.
  vt.feed("HELLO-FROM-CMD");
  EXPECT_TRUE(vt.problems.empty()) << vt.problems.front();
  EXPECT_EQ(vt.rowText(1), "HELLO-FROM-CMD");
  EXPECT_EQ(vt.at(1, 1).fg, test::VtColour::ansi(14));
  EXPECT_EQ(vt.at(1, 1).bg, test::VtColour::ansi(4));
  EXPECT_EQ(vt.at(10, 40).bg, test::VtColour::ansi(4));
  // Column 35, counted from 1, is offset 34 in the text, and the title is 11 characters long. It
  // must still stand after the handover.
  EXPECT_EQ(vt.rowText(25).substr(34, 11), "< Farwire >");
  // The program had hidden the cursor; the child gets a visible one all the same.
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_EQ(vt.scrolls, 0);
  terminal.takeBack();
}

TEST(HostTerminal, TypedBytesArriveAsKeys) {
  struct Case {
    std::string typed;
    std::vector<Key> keys;
  };
  // Several of these bytes never reach a program on a cooked line. Ctrl-Z, for one, would stop it
  // while ISIG is on, so the cases also prove that raw mode works and not just the decoding.
  const std::vector<Case> cases = {
      {"abc", {Key::character('a'), Key::character('b'), Key::character('c')}},
      {"\r", {keys::enter}},           // no CR to NL translation
      {"\x03", {keys::ctrl('c')}},     // no SIGINT
      {"\x13\x11", {keys::ctrl('s'), keys::ctrl('q')}},  // no flow control
      {"\x1a\x0f", {keys::ctrl('z'), keys::ctrl('o')}},
      {"\x7f", {keys::backspace}},
      {"\x1b[A", {keys::up}},
      {"\x1b", {keys::esc}},  // alone, after the escape timeout
  };
  Pty pty;
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  Keyboard keyboard;
  Clock clock = Clock::real();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    pty.type(c.typed);
    std::vector<Key> got;
    // One fetch may bring only part of the keys, so they are gathered over several calls. The
    // limit of 20 turns a lost key into a failed comparison instead of an endless loop.
    for (int tries = 0; tries < 20 && got.size() < c.keys.size(); ++tries) {
      terminal.fetch(keyboard, clock, 1.0);
      for (Key k : takeAll(keyboard)) got.push_back(k);
    }
    EXPECT_EQ(got, c.keys);
  }
  // With nothing typed, fetch must come back false once its time is up.
  EXPECT_FALSE(terminal.fetch(keyboard, clock, 0.05));
}

TEST(HostTerminal, CtrlArrowsArePlainArrowsUnlessTheKeyboardKeepsThem) {
  Pty pty;
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  Keyboard keyboard;
  Clock clock = Clock::real();
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "plain");
    // The choice lies with the keyboard, not the terminal, so the same terminal serves both rounds
    // and the change must hold for the keys fetched next.
    keyboard.keepCtrlArrows(keep);
    // The 5 is xterm's modifier for Ctrl. The z at the end shows that both sequences were taken
    // whole.
    pty.type("\x1b[1;5D\x1b[1;5Cz");
    std::vector<Key> got;
    for (int tries = 0; tries < 20 && got.size() < 3; ++tries) {
      terminal.fetch(keyboard, clock, 1.0);
      for (Key k : takeAll(keyboard)) got.push_back(k);
    }
    const std::vector<Key> expected =
        keep ? std::vector<Key>{keys::ctrlLeft, keys::ctrlRight, Key::character('z')}
             : std::vector<Key>{keys::left, keys::right, Key::character('z')};
    EXPECT_EQ(got, expected);
  }
}

TEST(HostTerminal, AByteOnTheLineWakesTheWaitForKeys) {
  Pty pty;
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  test::ModemPeer peer;
  Host host(Clock::real());
  SerialLine& port = host.serial;
  test::openCom1(port);
  terminal.alsoWake = &port;
  Keyboard keyboard;
  Clock clock = Clock::real();
  // A poll with no descriptors is just a 100 ms sleep, which gives the fetch below time to be
  // waiting when the text arrives.
  std::thread later([&] {
    poll(nullptr, 0, 100);
    peer.send("CONNECT 1200");
  });
  const auto start = std::chrono::steady_clock::now();
  // The time allowed is well above the ten seconds checked below, so returning early shows that
  // the line ended the wait. The result is false because no key came.
  EXPECT_FALSE(terminal.fetch(keyboard, clock, 20.0));
  later.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(port.readWaiting(), "CONNECT 1200");
  // With the line quiet, keys come as before.
  pty.type("x");
  EXPECT_TRUE(terminal.fetch(keyboard, clock, 5.0));
  EXPECT_EQ(takeAll(keyboard), std::vector<Key>{Key::character('x')});
}

TEST(HostTerminal, ResizeRedrawsEverythingAtTheNewSize) {
  Pty pty;
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  VideoMemory video;
  video.locate(1, 1);
  video.print("Top line");
  terminal.present(video);
  pty.output();

  Keyboard keyboard;
  Clock clock = Clock::real();
  pty.resize(30, 100);
  // raise returns only after the handler has run, so the resize is already noted when the next
  // call looks for it.
  raise(SIGWINCH);
  EXPECT_FALSE(terminal.fetch(keyboard, clock, 10.0));  // woken by the resize, no key
  terminal.present(video);
  const std::string redraw = pty.outputUntil("Top line");
  EXPECT_TRUE(contains(redraw, "\x1b[2J"));
  // A new screen, so that nothing left from the first drawing can pass for part of the redraw.
  test::VtScreen vt(30, 100);
  vt.feed(redraw);
  EXPECT_EQ(vt.rowText(1), "Top line");
  EXPECT_TRUE(vt.problems.empty());

  // Too small now: a notice, then the page again once the size is right.
  pty.resize(20, 60);
  raise(SIGWINCH);
  // No fetch comes between here: present must notice the new size by itself.
  terminal.present(video);
  test::VtScreen small(20, 60);
  small.feed(pty.output());
  // The notice is 67 characters long and the screen 60 wide, so it is broken at a space after 58
  // of them. Joining the two rows with one space gives it back. It names columns first, while
  // resize takes rows first.
  EXPECT_EQ(small.rowText(1) + " " + small.rowText(2),
            "Wrenfold needs a terminal of at least 80 x 25; this one is 60 x 20.");
  // While the size stays the same the notice is not written again.
  terminal.present(video);
  EXPECT_EQ(pty.output(), "");
  pty.resize(25, 80);
  raise(SIGWINCH);
  terminal.present(video);
  test::VtScreen back(25, 80);
  back.feed(pty.output());
  EXPECT_EQ(back.rowText(1), "Top line");
}

TEST(HostTerminal, SuspendHandsTheTerminalOverAndResumeRedraws) {
  Pty pty;
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  VideoMemory video;
  video.print("Card file");
  terminal.present(video);
  pty.output();

  terminal.suspend();
  EXPECT_TRUE(pty.isCooked());
  const std::string handedOver = pty.outputUntil("\x1b[?1049l");
  EXPECT_TRUE(contains(handedOver, "\x1b[?1049l"));
  EXPECT_TRUE(contains(handedOver, "\x1b[?25h"));
  // Nothing is drawn while another program has the terminal.
  terminal.present(video);
  terminal.bell();
  EXPECT_EQ(pty.output(), "");

  terminal.resume();
  expectRaw(pty.now());
  // The page has not changed since the last present, yet it must be drawn in full, because the
  // other program may have written over it.
  terminal.present(video);
  const std::string back = pty.outputUntil("Card file");
  EXPECT_TRUE(contains(back, "\x1b[?1049h"));
  EXPECT_TRUE(contains(back, "\x1b[2J"));
  test::VtScreen vt(25, 80);
  vt.feed(back);
  EXPECT_EQ(vt.rowText(1), "Card file");
}

TEST(HostTerminal, KeysTypedWhileTooSmallAreDroppedWithTheBell) {
  // One row short of the 25 needed.
  Pty pty(24, 80);
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  VideoMemory video;
  terminal.present(video);  // the notice
  pty.outputUntil("this one is 80 x 24.");
  Keyboard keyboard;
  Clock clock = Clock::real();
  // Four keys: Ctrl-D, y, Enter and space.
  pty.type("\x04y\r ");
  // One bell for each key, as the keys are read, however slowly they arrive.
  std::string bells;
  const auto deadline = test::after(30);
  while (bells.size() < 4 && test::SteadyClock::now() < deadline) {
    terminal.fetch(keyboard, clock, 0.05);
    EXPECT_FALSE(keyboard.keyWaiting());
    bells += pty.output();
  }
  // Reading once more after the fourth bell catches one too many.
  EXPECT_EQ(bells + pty.output(), "\a\a\a\a");

  pty.resize(25, 80);
  raise(SIGWINCH);
  terminal.fetch(keyboard, clock, 1.0);  // woken by the resize
  terminal.present(video);
  // Typed only after the page is back, since a key read while the terminal still counts as too
  // small would be dropped.
  pty.type("y");
  std::vector<Key> got;
  const auto typed = test::after(30);
  while (got.empty() && test::SteadyClock::now() < typed) {
    terminal.fetch(keyboard, clock, 0.1);
    got = takeAll(keyboard);
  }
  EXPECT_EQ(got, std::vector<Key>{Key::character('y')});
  // The page drawn again, and no bell for the key.
  EXPECT_FALSE(contains(pty.output(), "\a"));
}

TEST(HostTerminal, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Pty pty;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // Text still in the stdio buffers would be copied into the child by fork and could then be
  // printed twice.
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HostTerminal terminal(pty.slave, pty.slave);
    terminal.start();
    VideoMemory video;
    video.print("Card file");
    terminal.present(video);
    // Sent after the first present, so that the parent does not stop a child that is still setting
    // up. _exit leaves without running the exit handlers copied from the test program.
    if (write(ready[1], "r", 1) != 1) _exit(3);
    Keyboard keyboard;
    Clock clock = Clock::real();
    // The program's loop, cut down: each key typed is shown.
    for (;;) {
      terminal.fetch(keyboard, clock, 0.1);
      while (keyboard.keyWaiting()) video.print(std::string(1, keyboard.takeKey().character()));
      terminal.present(video);
    }
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read below
  // return 0 and fail, where it would otherwise wait for ever.
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  pty.output();

  kill(child, SIGTSTP);
  int status = 0;
  // WUNTRACED makes waitpid report a stopped child; without it the call would wait for the child
  // to end.
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(pty.isCooked());
  // The normal screen is the last the stopping program asks for.
  const std::string stopped = pty.outputUntil("\x1b[?1049l");
  EXPECT_TRUE(contains(stopped, "\x1b[?1049l"));
  EXPECT_TRUE(contains(stopped, "\x1b[?25h"));

  kill(child, SIGCONT);
  const std::string back = pty.outputUntil("Card file");
  EXPECT_TRUE(contains(back, "\x1b[?1049h"));
  EXPECT_TRUE(contains(back, "\x1b[2J"));
  // The parent has its own descriptor for the same slave, and the settings belong to the terminal,
  // so it sees what the child set.
  expectRaw(pty.now());
  pty.type("k");
  const std::string typed = pty.outputUntil("k");
  test::VtScreen vt(25, 80);
  // The key is drawn as a change to the page, so the screen needs the redraw first and then the
  // bytes for the k.
  vt.feed(back + typed);
  EXPECT_EQ(vt.rowText(1), "Card filek");

  // The child loops for ever, so it is killed with a signal it cannot catch, then waited for so
  // that no zombie stays behind.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

TEST(HostTerminal, BellWritesBel) {
  Pty pty;
  HostTerminal terminal(pty.slave, pty.slave);
  terminal.start();
  pty.output();
  terminal.bell();
  EXPECT_EQ(pty.output(), "\a");
}

TEST(HostTerminal, TrueColourWhenTheTerminalSaysSo) {
  struct Case {
    const char* colorterm;
    bool trueColour;
  };
  for (Case c : {Case{"truecolor", true}, Case{"24bit", true}, Case{"256color", false},
                 Case{nullptr, false}}) {
    SCOPED_TRACE(c.colorterm ? c.colorterm : "(unset)");
    // Set before the terminal is made and put back after it is gone, so the value holds for the
    // terminal's whole life.
    ColourTerm env(c.colorterm);
    Pty pty;
    HostTerminal terminal(pty.slave, pty.slave);
    terminal.start();
    VideoMemory video;
    terminal.present(video);
    // The sequence 38;2 with red, green and blue sets a true-colour foreground. An untouched page
    // is enough to bring it out.
    EXPECT_EQ(contains(pty.output(), "38;2;170;170;170"), c.trueColour);
  }
}

// Waits for a child; one still alive after a generous while is killed, so that a handler
// that swallows its signal fails the test instead of hanging it.
int waitForChild(pid_t child) {
  int status = 0;
  // A thousand rounds of 10 ms, so about ten seconds before the child is killed.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  ADD_FAILURE() << "the child did not end";
  return status;
}

// How a child running a session ends.
enum class Ending { signal, exitCall, fault };

// A real segmentation fault, left to the program's handler even in a sanitizer build.
__attribute__((no_sanitize("undefined"))) void storeThroughNull() {
  *static_cast<volatile int*>(nullptr) = 1;
}

TEST(HostTerminal, EveryWayOutRestoresTheTerminal) {
  struct Case {
    Ending ending;
    int sig;
  };
  const Case cases[] = {{Ending::signal, SIGTERM}, {Ending::signal, SIGHUP},
                        {Ending::signal, SIGINT},  {Ending::signal, SIGQUIT},
                        {Ending::signal, SIGSEGV}, {Ending::signal, SIGBUS},
                        {Ending::signal, SIGFPE},  {Ending::signal, SIGILL},
                        {Ending::signal, SIGABRT}, {Ending::exitCall, 0},
                        {Ending::fault, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending == Ending::signal ? strsignal(c.sig)
                 : c.ending == Ending::exitCall ? "exit" : "fault");
    Pty pty;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Several of these signals dump core by default, and a limit of 0 keeps the files from being
      // written.
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      HostTerminal terminal(pty.slave, pty.slave);
      terminal.start();
      // exit does not destroy local objects, so the terminal must be restored without the help of
      // its destructor.
      if (c.ending == Ending::exitCall) std::exit(0);
      if (c.ending == Ending::fault) storeThroughNull();
      if (write(ready[1], "r", 1) != 1) _exit(3);
      // pause returns once a handler has run, hence the loop: only the signal itself may end this
      // child.
      for (;;) pause();
    }
    close(ready[1]);
    char byte;
    if (c.ending == Ending::signal) {
      ASSERT_EQ(read(ready[0], &byte, 1), 1);
      // Checked before the signal goes out, so that finding the line cooked afterwards proves a
      // restore and not a start that never happened.
      expectRaw(pty.now());
      kill(child, c.sig);
    }
    close(ready[0]);
    const int status = waitForChild(child);
    if (c.ending == Ending::signal) {
      // The child must die of the very signal it was sent, not exit with some code, so whoever
      // waits for it learns the true cause.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    } else if (c.ending == Ending::exitCall) {
      EXPECT_TRUE(WIFEXITED(status));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status));
    }
    // The parent's open slave keeps the pty alive after the child has gone, so its settings and
    // last output can still be read.
    EXPECT_TRUE(pty.isCooked());
    const std::string out = pty.outputUntil("\x1b[?1049l");
    EXPECT_TRUE(contains(out, "\x1b[?1049l"));
    EXPECT_TRUE(contains(out, "\x1b[?25h"));
  }
}

// Closing the master hangs up the line. The program must then exit with code 1, not die of a
// signal, within 50 short fetches; code 5 would mean that it went on as if nothing had happened.
TEST(HostTerminalDeathTest, HangUpEndsTheProgram) {
  // In this style the test program is started afresh for the child instead of going on from a bare
  // fork, which is sounder where threads may have run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Pty pty;
        HostTerminal terminal(pty.slave, pty.slave);
        terminal.start();
        close(pty.master);
        pty.master = -1;
        Keyboard keyboard;
        Clock clock = Clock::real();
        for (int i = 0; i < 50; ++i) terminal.fetch(keyboard, clock, 0.1);
        std::exit(5);  // never: the hang-up ends the program first
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace wren
