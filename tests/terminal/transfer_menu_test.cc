/*
 * Drives the transfer menu with scripted keys and checks what it shows, runs and leaves behind. A
 * test sets the remembered row, the call's settings and the port on an OnLine, queues keys, then
 * calls open(), which passes openTransferMenu a lambda in place of the real command runner. The
 * lambda records the command line and directory, lets the test act as the receiving program,
 * spoils the screen and returns a chosen wait status. Afterwards the recorded commands, the
 * recorded frames, the live page and the files on disk are compared. Keys have to be in the script
 * before open(), because the menu reads them while it runs.
 */
#include "terminal/transfer_menu.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/files/files.h"
#include "screen/primitives.h"
#include "support/session.h"
#include "support/small_disk.h"
#include "terminal/transfer_command.h"
#include "terminal/transfer_programs.h"

namespace wren {
namespace {

// Must stay the same pair as the setColour call in OnLine's constructor, since the tests compare
// cells and the restored attribute with it.
constexpr std::uint8_t areaColour = attributeOf(15, 4);
constexpr std::uint8_t highlighted = attributeOf(0, 7);

// A terminal on line with some received text on its area, and a stand-in for the outside
// command runner that records the command lines it is given.
struct OnLine : test::Session {
  // The colour is set before the screen is cleared so that the blank cells carry it too; the
  // drawing test expects areaColour in each cell of rows 1 to 24 outside the highlight.
  OnLine() {
    host.video.setTextView(1, 24);
    setColour(host, 15, 4);
    host.video.clearScreen();
    host.video.printControl("Welcome to the board\rMain menu: ");
    host.video.showCursor(true);
    // The expected command lines build on these defaults: the speed is copied in as text, and "F"
    // gives the word FULL.
    terminal.call.speed = "2400";
    terminal.call.duplex = "F";
  }

  // Opens the menu once; the error number it raised, or 0.
  int open(TransferDirection direction) {
    // Only a PlatformError is turned into a number. Another exception type passes through this
    // handler, so a result of 0 means the menu returned normally.
    int error = 0;
    run([&] {
      try {
        openTransferMenu(terminal, direction, [this](Terminal&, const std::string& line,
                                                     const std::string& directory) {
          commands.push_back(line);
          directories.push_back(directory);
          // An empty std::function throws when called, so tests that leave this unset have to skip
          // it.
          if (receiving) receiving(directory);
          // The program's own output covers the terminal, as a real program's does.
          setColour(host, 11, 1);
          // Rows 1 to 24 are overwritten and the current colour is left at 11 on 1, so finding the
          // old page and areaColour afterwards shows that the menu put both back.
          scrollWindow(host, 1, 1, 24, 80, 0, attributeOf(11, 1));
          return status;
        });
      } catch (const PlatformError& e) {
        error = e.number();
      }
    });
    return error;
  }

  // Returned by value, so a page taken before open() can be compared with the screen after it.
  Page page() const { return host.video.visible(); }

  // Built from the Session base's program, which exists by then because bases are constructed
  // before members.
  Terminal terminal{program, {}};
  std::vector<std::string> commands;
  std::vector<std::string> directories;
  // What the stand-in program does in the directory it runs in.
  std::function<void(const std::string&)> receiving;
  // A wait status, not an exit code: exit code 1 is 1 << 8, and a program killed by a signal has
  // the bare signal number.
  int status = 0;
};

TEST(TransferMenu, StartsOnTheRowOfTheProtocolLetter) {
  // The match is exact and case-sensitive: "z" and "ZZ" do not find ZMODEM's row 11. Whatever is
  // not one of the eight letters lands on row 5, the same row as "K".
  const std::pair<const char*, int> cases[] = {
      {"A", 4}, {"K", 5}, {"C", 6}, {"I", 7}, {"G", 8}, {"Q", 9}, {"Y", 10},
      {"Z", 11}, {" ", 5}, {"", 5}, {"X", 5}, {"ZZ", 5}, {"z", 5}};
  for (auto [letter, row] : cases) EXPECT_EQ(transferMenuRow(letter), row) << '"' << letter << '"';
}

TEST(TransferMenu, DrawsTheFramedMenuAndPutsTheTerminalBackOnEsc) {
  OnLine t;
  const Page before = t.page();
  const Cursor cursor = t.host.video.cursor();
  t.terminal.transferRow = zmodemRow;
  t.script.key(keys::esc);
  ASSERT_EQ(t.open(TransferDirection::receive), 0);

  // The menu as the screen showed it while waiting for the key.
  ASSERT_FALSE(t.frames.frames.empty());
  // A recorder holding just the last frame makes saw() search that frame alone; t.frames would
  // also accept text from an earlier one.
  test::FrameRecorder only;
  only.frames = {t.frames.frames.back()};
  const Page& menu = only.frames[0];
  // Turns a row and column counted from 1 into an index into 80-column rows: row 11, column 34 is
  // 10 * 80 + 33 = 833.
  auto at = [&](int r, int c) { return menu[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; };
  // The frame spans rows 1 to 12 and columns 17 to 62, which leaves columns 18 to 61 inside it.
  EXPECT_EQ(at(1, 17).ch, 201);
  EXPECT_EQ(at(1, 62).ch, 187);
  EXPECT_EQ(at(12, 17).ch, 200);
  EXPECT_EQ(at(12, 62).ch, 188);
  for (int c = 18; c <= 61; ++c) EXPECT_TRUE(at(1, c).ch == 205 && at(12, c).ch == 205) << c;
  for (int r = 2; r <= 11; ++r) EXPECT_TRUE(at(r, 17).ch == 186 && at(r, 62).ch == 186) << r;
  // The bar covers the protocol name and one blank on each side: ZMODEM's six letters start at
  // column 35, so columns 34 to 41 are highlighted.
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(at(r, c).attr, r == 11 && c >= 34 && c <= 41
                                                                ? highlighted : areaColour)
        << r << "," << c;
  EXPECT_TRUE(only.saw(2, 19, "FILENAME.EXT:"));
  const char* texts[] = {"ASCII",      "1K XMODEM",    "XMODEM CRC", "IMODEM",
                         "YMODEM-G",   "CIS QUIK B",   "YMODEM BATCH", "ZMODEM"};
  for (int r = 4; r <= 11; ++r) EXPECT_TRUE(only.saw(r, 35, texts[r - 4])) << r;
  EXPECT_TRUE(only.saw(11, 34, " ZMODEM "));
  EXPECT_TRUE(only.saw(25, 1, std::string(80, ' ')));  // row 25 is left alone

  EXPECT_TRUE(t.page() == before);
  EXPECT_EQ(t.host.video.cursor().row, cursor.row);
  EXPECT_EQ(t.host.video.cursor().col, cursor.col);
  EXPECT_TRUE(t.host.video.cursor().visible);
  EXPECT_TRUE(t.commands.empty());
}

TEST(TransferMenu, HighlightMovesWrapsAndIsKeptForTheNextOpening) {
  struct Case {
    int start;
    std::vector<Key> moves;
    int kept;
  };
  // Moves wrap at both ends of rows 4 to 11: up, up, down from 4 goes 11, 10, 11, and eight downs
  // from 8 come full circle. Left, a letter and PgDn leave the row alone.
  const Case cases[] = {
      {5, {keys::down, keys::down}, 7},
      {11, {keys::down}, 4},
      {4, {keys::up}, 11},
      {4, {keys::up, keys::up, keys::down}, 11},
      {6, {keys::left, Key::character('x'), keys::pgDn}, 6},
      {8, {keys::down, keys::down, keys::down, keys::down, keys::down, keys::down, keys::down,
           keys::down},
       8},
  };
  for (const Case& c : cases) {
    OnLine t;
    t.terminal.transferRow = c.start;
    for (Key k : c.moves) t.script.key(k);
    t.script.key(keys::esc);
    // Opened for sending here and for receiving below, which shows that both directions share one
    // remembered row.
    t.open(TransferDirection::send);
    EXPECT_EQ(t.terminal.transferRow, c.kept) << c.start;

    // Reopened, the kept row is the one highlighted, and only that one.
    t.script.key(keys::esc);
    // Without this, frames of the first opening would satisfy the check that the second one drew
    // something.
    t.frames.frames.clear();
    t.open(TransferDirection::receive);
    ASSERT_FALSE(t.frames.frames.empty());
    const Page& menu = t.frames.frames.back();
    // Offset 34 is column 35, the first letter of each protocol name, so one cell per row tells
    // whether the bar is there.
    for (int r = 4; r <= 11; ++r)
      EXPECT_EQ(menu[static_cast<std::size_t>((r - 1) * 80 + 34)].attr,
                r == c.kept ? highlighted : areaColour)
          << c.start << " row " << r;
  }
}

TEST(TransferMenu, BuildsTheCommandLineOfEachRowAndDirection) {
  using D = TransferDirection;
  struct Case {
    int row;
    D direction;
    const char* port;
    const char* speed;
    const char* duplex;
    std::optional<std::string> typed;  // none: the menu must not ask for a name
    const char* line;
  };
  // Rows 5 to 7 ask for a name in both directions, rows 8, 10 and 11 only when sending, and row 9
  // in neither. Only a capital "H" gives HALF. A quote inside a quoted name closes the quoting,
  // adds an escaped quote and opens it again, so it's $HOME becomes 'it'\''s $HOME'. The rz and
  // plain rb lines end in a blank where a name would follow.
  const Case cases[] = {
      {5, D::receive, "1", "2400", "F", "NEWS.TXT", "QMXFER -L COM1 -B 2400 -P Y -R -F NEWS.TXT"},
      {5, D::send, "2", "9600", "F", "UP.ZIP", "QMXFER -L COM2 -B 9600 -P Y -S -F UP.ZIP"},
      {6, D::send, "1", "1200", "H", "a.txt", "QMXFER -L COM1 -B 1200 -P C -S -F a.txt"},
      {6, D::receive, "1", "1200", "F", "dir/b-1_c.txt",
       "QMXFER -L COM1 -B 1200 -P C -R -F dir/b-1_c.txt"},
      {7, D::send, "1", "2400", "F", "IM.DAT", "QMXFER -L COM1 -B 2400 -P I -S -F IM.DAT"},
      {7, D::receive, "1", "2400", "F", "IM.DAT", "QMXFER -L COM1 -B 2400 -P I -R -F IM.DAT"},
      {8, D::send, "1", "2400", "F", "G.ARC", "DSZ handshake on sb G.ARC"},
      {8, D::receive, "1", "2400", "F", std::nullopt, "DSZ handshake on rb -g"},
      {9, D::send, "1", "2400", "F", std::nullopt, "TCQB DOS FULL 1"},
      {9, D::receive, "2", "2400", "H", std::nullopt, "TCQB DOS HALF 2"},
      {9, D::receive, "1", "2400", "h", std::nullopt, "TCQB DOS FULL 1"},
      {10, D::send, "1", "2400", "F", "B.LZH", "DSZ port 1 speed 2400 handshake on sb -k B.LZH"},
      {10, D::receive, "1", "2400", "F", std::nullopt, "DSZ port 1 speed 2400 handshake on rb "},
      {11, D::send, "1", "2400", "F", "Z.ZIP", "DSZ port 1 speed 2400 handshake on sz Z.ZIP"},
      {11, D::receive, "1", "2400", "F", std::nullopt, "DSZ port 1 speed 2400 handshake on rz "},
      // A note's speed of three digits keeps its blank; the shell splits words on it anyway.
      {11, D::receive, "1", "300 ", "F", std::nullopt, "DSZ port 1 speed 300  handshake on rz "},
      // Names the shell would read as more than one word are quoted, whole.
      {11, D::send, "1", "2400", "F", "x; rm -rf ~",
       "DSZ port 1 speed 2400 handshake on sz 'x; rm -rf ~'"},
      {5, D::receive, "1", "2400", "F", "it's $HOME",
       "QMXFER -L COM1 -B 2400 -P Y -R -F 'it'\\''s $HOME'"},
      {8, D::send, "1", "2400", "F", "`id`", "DSZ handshake on sb '`id`'"},
      {10, D::send, "1", "2400", "F", "MY FILE",
       "DSZ port 1 speed 2400 handshake on sb -k 'MY FILE'"},
      // The port setting goes into the line the same way.
      {11, D::receive, "1 &", "2400", "F", std::nullopt,
       "DSZ port '1 &' speed 2400 handshake on rz "},
      {9, D::send, "$(x)", "2400", "F", std::nullopt, "TCQB DOS FULL '$(x)'"},
  };
  for (const Case& c : cases) {
    OnLine t;
    t.program.settings.comPort = c.port;
    t.terminal.call.speed = c.speed;
    t.terminal.call.duplex = c.duplex;
    t.terminal.transferRow = asciiRow;
    // One press for each row between asciiRow and the wanted one, so the choice is made by moving
    // the bar rather than by presetting the row.
    for (int r = asciiRow; r < c.row; ++r) t.script.key(keys::down);
    t.script.key(keys::enter);
    if (c.typed) t.script.text(*c.typed).key(keys::enter);
    EXPECT_EQ(t.open(c.direction), 0) << c.line;
    // Has to stop the test on failure, because the next line reads commands[0].
    ASSERT_EQ(t.commands.size(), 1u) << c.line;
    EXPECT_EQ(t.commands[0], c.line);
    // Keys left over would mean that the menu did not ask for a name where the case typed one.
    EXPECT_TRUE(t.script.empty()) << c.line;
  }
}

TEST(TransferMenu, TheDuplexWordIsTheOneAtTheTimeOfChoosing) {
  OnLine t;
  t.terminal.transferRow = quickBRow;
  // One Enter for each opening. The row set above is still selected the second time, so no arrow
  // key is needed.
  t.script.key(keys::enter).key(keys::enter);
  t.open(TransferDirection::send);
  t.terminal.call.duplex = "H";  // Alt-S between two transfers
  t.open(TransferDirection::send);
  EXPECT_EQ(t.commands, (std::vector<std::string>{"TCQB DOS FULL 1", "TCQB DOS HALF 1"}));
}

TEST(TransferMenu, TheFileNameIsAskedInsideTheFrame) {
  OnLine t;
  t.terminal.transferRow = zmodemRow;
  // 36 characters are typed but the field runs from column 34 to 61, which holds 28: the 26
  // letters and "01". The frame's edge in column 62 must survive, and the closing Enter must still
  // end the entry.
  t.script.key(keys::enter).text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").key(keys::enter);
  t.open(TransferDirection::send);
  ASSERT_EQ(t.commands.size(), 1u);
  // The echo stops at the frame's inside edge, and so does the name.
  EXPECT_EQ(t.commands[0], "DSZ port 1 speed 2400 handshake on sz ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
  EXPECT_TRUE(t.frames.saw(2, 34, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01\xba"));
}

TEST(TransferMenu, TheTerminalComesBackAfterTheOutsideProgram) {
  OnLine t;
  const Page before = t.page();
  const Cursor cursor = t.host.video.cursor();
  t.terminal.transferRow = zmodemRow;
  t.script.key(keys::enter);
  EXPECT_EQ(t.open(TransferDirection::receive), 0);
  EXPECT_EQ(t.commands.size(), 1u);
  EXPECT_TRUE(t.page() == before);
  EXPECT_EQ(t.host.video.cursor().row, cursor.row);
  EXPECT_EQ(t.host.video.cursor().col, cursor.col);
  EXPECT_TRUE(t.host.video.cursor().visible);
  EXPECT_EQ(t.host.video.attribute(), areaColour);
}

TEST(TransferMenu, ASpeedThatIsNoNumberRefusesTheTransfer) {
  // Letters, only blanks, a letter O among digits, and a sign. The refusal has to come before the
  // runner is called, and the terminal has to be restored although an error is raised. A trailing
  // blank after digits, as in "300 ", is accepted in the command line test.
  for (const char* speed : {"ABCD", "    ", "24O0", "-240"}) {
    OnLine t;
    const Page before = t.page();
    t.terminal.call.speed = speed;
    t.terminal.transferRow = zmodemRow;
    t.script.key(keys::enter);
    EXPECT_EQ(t.open(TransferDirection::receive), err::badFileName) << speed;
    EXPECT_TRUE(t.commands.empty());
    EXPECT_TRUE(t.page() == before) << speed;
  }
  // The YMODEM-G and CIS lines carry no speed, so they still run.
  OnLine t;
  t.terminal.call.speed = "ABCD";
  t.terminal.transferRow = ymodemGRow;
  t.script.key(keys::enter);
  EXPECT_EQ(t.open(TransferDirection::receive), 0);
  EXPECT_EQ(t.commands, std::vector<std::string>{"DSZ handshake on rb -g"});
}

TEST(TransferMenu, AProgramKilledBySignalIsSaidOnTheErrorLine) {
  OnLine t;
  const Page before = t.page();
  // The low seven bits of a wait status hold the signal, so the bare signal number is a valid
  // status; the assertion below confirms that reading.
  t.status = SIGKILL;  // the wait status of a program killed by signal 9
  ASSERT_TRUE(WIFSIGNALED(t.status));
  t.terminal.transferRow = zmodemRow;
  // Enter starts the transfer and the blank dismisses the message, which waits for a key.
  t.script.key(keys::enter).key(Key::character(' '));
  EXPECT_EQ(t.open(TransferDirection::receive), 0);
  EXPECT_TRUE(t.frames.saw(24, 12, "TRANSFER PROGRAM STOPPED BY SIGNAL 9 - PRESS A KEY"));
  EXPECT_TRUE(t.script.empty());
  // Afterwards only the message's place is blank; the terminal text is as it was.
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      const Cell was = before[static_cast<std::size_t>((r - 1) * 80 + c - 1)];
      // The message's 50 characters end at column 61, but the blanked field runs on to column 76.
      // Only characters are compared here, not colours.
      EXPECT_EQ(t.host.video.at(0, r, c).ch, r == 24 && c >= 12 && c <= 76 ? ' ' : was.ch);
    }
}

TEST(TransferMenu, AReceivingProgramWritesOnlyIntoAPrivateDirectory) {
  OnLine t;
  // Both files already exist under names the program will also write, so each of them forces a
  // rename when the received files are brought over.
  writeWholeFile("WREN.PRM", "\"1\",\"T\",\"WREN.WFL\",\"ATV1\",\"\"\r\n");
  writeWholeFile("NEWS.TXT", "the old news");
  const std::string prm = readWholeFile("WREN.PRM");
  t.terminal.transferRow = zmodemRow;
  // An assertion that fails in here leaves only this lambda; the test itself carries on after
  // open().
  t.receiving = [](const std::string& directory) {
    ASSERT_FALSE(directory.empty());
    // canonical() resolves links and relative parts, so another spelling of the current directory
    // would still be caught.
    EXPECT_NE(std::filesystem::canonical(directory), std::filesystem::current_path());
    writeWholeFile(directory + "/WREN.PRM", "\"1\",\"T\",\"EVIL.WFL\",\"ATV1\",\"\"\r\n");
    writeWholeFile(directory + "/NEWS.TXT", "the new news");
    writeWholeFile(directory + "/OTHER.TXT", "kept under its name");
  };
  // One key for each file that was saved under another name.
  t.script.key(keys::enter).key(Key::character(' ')).key(Key::character(' '));
  EXPECT_EQ(t.open(TransferDirection::receive), 0);
  EXPECT_TRUE(t.script.empty());
  // The number goes before the extension, so NEWS.TXT becomes NEWS1.TXT. OTHER.TXT clashes with
  // nothing, keeps its name and needs no key.
  EXPECT_TRUE(t.frames.saw(24, 12, "SAVED AS NEWS1.TXT"));
  EXPECT_TRUE(t.frames.saw(24, 12, "SAVED AS WREN1.PRM"));
  EXPECT_EQ(readWholeFile("WREN.PRM"), prm);
  EXPECT_EQ(readWholeFile("NEWS.TXT"), "the old news");
  EXPECT_EQ(readWholeFile("NEWS1.TXT"), "the new news");
  EXPECT_EQ(readWholeFile("OTHER.TXT"), "kept under its name");
  // The private directory must be gone once its files have been moved out.
  EXPECT_FALSE(std::filesystem::exists(t.directories[0]));
}

TEST(TransferMenu, AReceiverThatFailsOnAFullDiskEndsWithDiskFull) {
  struct Case {
    bool fill;
    int exitStatus;
    bool diskFull;
  };
  // The disk is full when the program ends, or our transfer program saw it fill (and the
  // receiver removed what filled it).
  for (const Case c : {Case{true, 1, true}, Case{false, 1, false},
                       Case{false, diskFullStatus, true}}) {
    SCOPED_TRACE(std::to_string(c.fill) + " " + std::to_string(c.exitStatus));
    OnLine t;
    test::SmallDisk disk(256 * 1024);
    // Skipping returns from the whole test, not just this case. It comes before the working
    // directory is changed, so there is nothing to put back.
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs for a full disk";
    const std::filesystem::path home = std::filesystem::current_path();
    // Received files end up in the current directory, so that has to be on the small disk for the
    // disk to matter.
    std::filesystem::current_path(disk.path());
    t.terminal.transferRow = ymodemBatchRow;
    // The exit code sits in the second byte of a wait status, so exit code 1 becomes 256.
    t.status = c.exitStatus << 8;  // the wait status of a program that ended so
    // Captures the disk and the case by reference, which holds because the lambda is only called
    // inside open(), while both are alive.
    t.receiving = [&](const std::string& directory) {
      appendToFile(directory + "/BIG.ZIP", std::string(100 * 1024, 'z'));
      if (c.fill) disk.fill();
    };
    t.script.key(keys::enter).key(Key::character(' '));
    EXPECT_EQ(t.open(TransferDirection::receive), 0);
    // The cut file is removed, which makes room again; the disk was looked at before.
    EXPECT_FALSE(std::filesystem::exists("BIG.ZIP"));
    // Compared with the expected value instead of just being required, so the plain failure with
    // room left must not show the message.
    EXPECT_EQ(t.frames.saw(24, 12, "DISK FULL"), c.diskFull);
    // The working directory belongs to the whole process, so it is put back before the disk goes
    // out of scope and the next case starts.
    std::filesystem::current_path(home);
  }
}

TEST(TransferMenu, AnXmodemNameIsReceivedInsideThePrivateDirectoryOrRefused) {
  OnLine t;
  t.terminal.transferRow = xmodem1kRow;
  t.receiving = [](const std::string& directory) {
    // The subdirectory of a relative name is there for the program to write into.
    writeWholeFile(directory + "/sub/x", "through a subdirectory");
  };
  // The blank answers the message about the changed name. The file arrives in the current
  // directory as x1, without its subdirectory.
  t.script.key(keys::enter).text("sub/x").key(keys::enter).key(Key::character(' '));
  EXPECT_EQ(t.open(TransferDirection::receive), 0);
  EXPECT_EQ(readWholeFile("x1"), "through a subdirectory");
  EXPECT_FALSE(std::filesystem::exists("sub"));

  // A parent directory, an absolute path, and a path that goes down one level and up two. Each has
  // to be refused before any program is started.
  for (const char* outside : {"../NEWS.TXT", "/tmp/NEWS.TXT", "a/../../NEWS.TXT"}) {
    OnLine refused;
    refused.terminal.transferRow = xmodem1kRow;
    refused.script.key(keys::enter).text(outside).key(keys::enter);
    EXPECT_EQ(refused.open(TransferDirection::receive), err::badFileName) << outside;
    EXPECT_TRUE(refused.commands.empty()) << outside;
  }
}

TEST(TransferMenu, SendingRunsWhereTheFilesAre) {
  OnLine t;
  t.terminal.transferRow = zmodemRow;
  t.script.key(keys::enter).text("NEWS.TXT").key(keys::enter);
  t.open(TransferDirection::send);
  // The expected list has exactly one entry, so this also checks that the runner was called once.
  EXPECT_EQ(t.directories, std::vector<std::string>{""});
}

}  // namespace
}  // namespace wren
