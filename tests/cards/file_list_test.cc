/*
 * Checks how the list of card files is built and read back, how typed or listed names become file
 * names, and how the Select File and Create File commands behave on screen. The list tests work on
 * real files in a test session and read WRENFILE back. The command tests build a Files fixture,
 * queue keys in its script and call command(), which runs the command and then the main loop until
 * the keys run out. What is on the screen at that moment is what the expectations read, so a
 * script without a closing key leaves a list, an entry field or a message open for inspection.
 */
#include "cards/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/main_screen.h"
#include "core/navigation.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "screen/help_panel.h"
#include "session/dispatch_table.h"
#include "session/main_loop.h"
#include "support/card_fixtures.h"
#include "support/session.h"
#include "utilities/error_report.h"

namespace wren {
namespace {

using Names = std::vector<std::string>;

// What the list shows for a card file's base name.
std::string entryOf(const std::string& base) {
  // Pads the base to nine columns, so CLUB gets five blanks before WFL and the entry is 12
  // characters. The base must not exceed nine characters: the subtraction is unsigned and would
  // wrap to a huge count.
  return base + std::string(9 - base.size(), ' ') + "WFL";
}

// The card file names of a listing, in its order: the first 12 characters of each line.
Names listedIn(const std::string& wrenfile) {
  // No filtering is done here, unlike fileListEntries: short or malformed lines stay in the
  // result, so a stray line in WRENFILE makes a comparison fail.
  Names names;
  TextReader reader(wrenfile);
  while (!reader.atEnd()) names.push_back(reader.readLine().substr(0, 12));
  return names;
}

// A directory of card files, each holding two cards named after its file, with the main
// screen built on the first as at start-up and the file list made.
struct Files : test::Session {
  // The names must not be empty, since the first becomes the open file. The card files are written
  // before the reload and the refresh, which need them on disk. A test that wants its own WRENFILE
  // must write it after construction, because refreshFileList replaces it.
  explicit Files(const Names& files) {
    for (const std::string& f : files) writeCards(f);
    program.cardFileName = files.front();
    rebuildMainScreen(program);
    reloadCardFile(program);
    refreshFileList(program);
  }

  // The cards carry the file's name as spelled on disk, so a test can tell from the current card
  // which file was really read, even where cardFileName has another spelling.
  static void writeCards(const std::string& file) {
    test::writeCardFile(file,
                        {test::card(file + " first", "555-0101"), test::card(file + " second")});
  }

  // Runs a command as the dispatch table does, then the command loop, until the script ends.
  // Returns where the command said to go on, or nothing when the script ended inside it.
  std::optional<Next> command(Command cmd) {
    // Stays empty unless the command comes back, which is how a caller tells a command still
    // waiting for keys from one that ended.
    std::optional<Next> result;
    run([&] {
      Key key;
      Next next;
      try {
        next = cmd(program, key);
      } catch (const PlatformError& e) {
        // A platform error that leaves the command is turned into the report and the next step
        // here, so tests see the message on row 25 instead of an exception.
        next = reportError(program, e.number());
      }
      // Stored before the main loop starts, because the script usually runs out inside that loop
      // and nothing after it in the lambda would then run.
      result = next;
      // Next::dispatch is replaced by the command loop, so leftover keys in the script act on the
      // main screen. Other values, such as reloadCardFile, are passed on unchanged and carried out
      // there.
      runMainScreen(program, next == Next::dispatch ? Next::commandLoop : next);
    });
    return result;
  }

  // The window's rows holding the highlight colour at column 65.
  std::vector<int> highlightedRows() const {
    // Rows 3 to 22 are the 20 lines of the list window. A vector is returned so that a highlight
    // left behind on an old row shows up as a second element.
    std::vector<int> rows;
    for (int r = 3; r <= 22; ++r)
      if (attr(r, 65) == attributeOf(9, 7)) rows.push_back(r);
    return rows;
  }

  // Columns 65 to 76 inclusive are 12 cells, the width of an entryOf string, so the two compare
  // directly.
  std::string windowRow(int r) const { return row(r, 65, 76); }

  // Card 2 current, so that opening a file visibly makes its card 1 current.
  void toSecondCard() {
    Key key;
    nextCard(program, key);
  }
};

// Names "F01".."Fnn" as card file names.
Names numberedFiles(int count) {
  Names names;
  for (int i = 1; i <= count; ++i) {
    // Two digits with a leading zero make alphabetical order equal numeric order, so entry n of
    // the sorted list is file n. This and the three-character base hold up to 99 files.
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.WFL", i);
    names.push_back(name);
  }
  return names;
}

TEST(RefreshFileList, DirectoryListingRules) {
  test::Session s;
  // Six of these qualify. A base of nine characters, a second dot, an empty base, another
  // extension and a line feed in the name each keep a file out, and the FOLDER.WFL directory is
  // left out too. Eight characters and an inner blank are allowed.
  for (const char* f :
       {"WREN.WFL", "club.wfl", "Mixed.Wfl", "ADDRESS.WFL", "EIGHTCHR.WFL", "NINECHARS.WFL",
        "A.B.WFL", ".wfl", "NOTES.TXT", "X.WFLX", "A\nB.WFL", "A B.WFL"})
    writeWholeFile(f, "");
  ::mkdir("FOLDER.WFL", 0777);
  refreshFileList(s.program);
  const std::string text = readWholeFile("WRENFILE");
  // Names come out in capitals and sorted; "A B" leads because a blank sorts before the D of
  // ADDRESS.
  EXPECT_EQ(listedIn(text), (Names{entryOf("A B"), entryOf("ADDRESS"), entryOf("CLUB"),
                                   entryOf("EIGHTCHR"), entryOf("MIXED"), entryOf("WREN")}));
  // Every line is ended by CR LF, the last one too, and carries the size after the name.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 6);
  EXPECT_EQ(fileListEntries(text).size(), 6u);
}

TEST(RefreshFileList, OneLinePerNameAsACaseBlindSystemHasOneFile) {
  test::Session s;
  writeWholeFile("club.wfl", "");
  writeWholeFile("CLUB.WFL", "");
  // The 208 bytes give a size that can be looked for in the line. CLUBS also shows that only equal
  // names are merged, not names that begin alike.
  writeWholeFile("CLUBS.WFL", std::string(208, 'x'));
  refreshFileList(s.program);
  const std::string text = readWholeFile("WRENFILE");
  EXPECT_EQ(listedIn(text), (Names{entryOf("CLUB"), entryOf("CLUBS")}));
  EXPECT_NE(text.find(" 208 "), std::string::npos);
}

// At start-up the list is made of the names read once for every look, before the card
// file was opened (and perhaps made); the list file is written under the spelling they hold.
TEST(RefreshFileList, OfNamesReadBeforeTheCardFileWasMade) {
  for (const bool listThere : {false, true}) {
    test::Session s;
    writeWholeFile("CLUB.WFL", "");
    if (listThere) writeWholeFile("wrenfile", "old list\r\n");
    // Taken before NEW.WFL is opened, so the snapshot lacks it. Its line in the list can then only
    // come from the card file that is open at the refresh.
    const std::vector<std::string> names = directoryNames();
    s.program.cardFile.open("NEW.WFL");
    refreshFileList(s.program, names);
    const std::string listName = listThere ? "wrenfile" : "WRENFILE";
    EXPECT_EQ(listedIn(readWholeFile(listName)), (Names{entryOf("CLUB"), entryOf("NEW")}))
        << listThere;
    // The list must leave no temporary file behind under either spelling.
    EXPECT_EQ(fileExists("WRENFILE.$$$") || fileExists("wrenfile.$$$"), false) << listThere;
    // An existing lower-case list is rewritten in place; a second file in capitals would leave two
    // lists on a case-sensitive system.
    if (listThere) {
      EXPECT_FALSE(nameTaken("./WRENFILE"));
    }
  }
}

TEST(RefreshFileList, NoCardFileWritesAnEmptyList) {
  test::Session s;
  // The old text makes sure that a directory without card files empties the list rather than
  // leaving it alone.
  writeWholeFile("WRENFILE", "old list\r\n");
  refreshFileList(s.program);
  EXPECT_EQ(readWholeFile("WRENFILE"), "");
}

TEST(FileListEntries, OddLinesAreReadWithoutHarm) {
  const std::string longTail(100000, 'x');
  // A line counts when it has a usable name in the first nine columns and WFL in the next three.
  // Headings, blank or short lines, control characters and a blank name are skipped. A very long
  // tail, a bare LF and a last line without an end are accepted. The explicit length 14 keeps the
  // NUL inside the string, which would otherwise end it after the A.
  const std::string text = std::string(" Volume in drive C is WREN\r\n") + "\r\n" + "AB\r\n" +
                           "ABC      WF\r\n" + "\x01\x02\xff\r\n" +
                           std::string("A\0B      WFL\r\n", 14) + "         WFL\r\n" +
                           "LONG     WFL" + longTail + "\r\n" + "\xc4\xcd       WFL   1234\n" +
                           "LF       WFL\n" + "ZZZ      WFL  NO END";
  EXPECT_EQ(fileListEntries(text),
            (Names{entryOf("LONG"), entryOf("\xc4\xcd"), entryOf("LF"), entryOf("ZZZ")}));
}

// A list from elsewhere may name a path; Select File once created /x/zq.WFL from such a line.
TEST(FileListEntries, OnlyPlainNamesAreListed) {
  const std::string text = std::string("/x/zq    WFL\r\n") + "../up    WFL\r\n" + "a/b      WFL\r\n" +
                           "/        WFL\r\n" + "PLAIN    WFL\r\n";
  // A slash anywhere in the name column drops the line, so no entry can lead out of the current
  // directory.
  EXPECT_EQ(fileListEntries(text), (Names{entryOf("PLAIN")}));
}

TEST(FileListEntries, TableHoldsFiftyEntries) {
  std::string text;
  for (const std::string& f : numberedFiles(60)) text += entryOf(f.substr(0, 3)) + "\r\n";
  const Names entries = fileListEntries(text);
  // Entries past the fiftieth are dropped and the first fifty kept. The check must stop the test
  // on failure, as back() on an empty vector is undefined.
  ASSERT_EQ(entries.size(), 50u);
  EXPECT_EQ(entries.back(), entryOf("F50"));
}

TEST(CardFileNames, FromTypedTextAndFromEntries) {
  struct Case {
    // Text as the entry field may hand it over, with or without padding to 12 characters.
    std::string typed;
    std::optional<std::string> name;  // nothing: refused
  };
  // Trailing blanks go, leading ones stay, and letters become capitals while the byte 0x84 is
  // kept. The base is cut to eight characters, so abcdefghi.wfl gives ABCDEFGH.WFL. The only
  // extension taken is WFL in any case, and a further dot is refused. All blanks give an empty
  // name, which is not the same as a refusal.
  for (const Case& c :
       {Case{"club        ", "CLUB.WFL"}, Case{"club.wfl    ", "CLUB.WFL"},
        Case{"Club.Wfl", "CLUB.WFL"}, Case{"  x  ", "  X.WFL"}, Case{"\x84z", "\x84Z.WFL"},
        Case{"            ", ""}, Case{"eightchr", "EIGHTCHR.WFL"},
        Case{"abcdefghijkl", "ABCDEFGH.WFL"}, Case{"abcdefghi.wfl", "ABCDEFGH.WFL"},
        Case{"a.wflx", std::nullopt}, Case{"notes.txt", std::nullopt}, Case{"abc.", std::nullopt},
        Case{"a.b.wfl", std::nullopt}, Case{"club.wfl.wfl", std::nullopt},
        Case{".wfl", std::nullopt}, Case{"..", std::nullopt}})
    EXPECT_EQ(cardFileNameFromTyped(c.typed), c.name) << "typed '" << c.typed << "'";
  EXPECT_EQ(fileNameOfEntry(entryOf("CLUB")), "CLUB.WFL");
  EXPECT_EQ(fileNameOfEntry(entryOf("EIGHTCHR")), "EIGHTCHR.WFL");
}

TEST(SelectFile, ListsTheFilesAndOpensTheOneChosen) {
  const Names files = {"WREN.WFL", "ADDRESS.WFL", "CLUB.WFL"};
  {
    Files s(files);
    // With no keys queued the list stays open. The highlight starts on the first name in the list,
    // ADDRESS, and not on the open file, WREN.
    s.command(selectFile);
    EXPECT_EQ(s.windowRow(3), entryOf("ADDRESS"));
    EXPECT_EQ(s.windowRow(4), entryOf("CLUB"));
    EXPECT_EQ(s.windowRow(5), entryOf("WREN"));
    EXPECT_EQ(s.highlightedRows(), std::vector<int>{3});
    for (int c = 65; c <= 76; ++c) {
      EXPECT_EQ(s.attr(3, c), attributeOf(9, 7));
      EXPECT_EQ(s.attr(4, c), attributeOf(10, 1));
    }
  }
  Files s(files);
  s.toSecondCard();
  // One Down moves from ADDRESS to CLUB, the second name in sorted order.
  s.script.key(keys::down).key(keys::enter);
  EXPECT_EQ(s.command(selectFile), Next::reloadCardFile);
  EXPECT_EQ(s.program.cardFileName, "CLUB.WFL");
  EXPECT_EQ(s.program.cardFile.name(), "CLUB.WFL");
  // The session stood on card 2, so 1 here shows that the new file starts from its own first card.
  EXPECT_EQ(s.program.currentCard, 1);
  EXPECT_EQ(s.program.cardCount, 2);
  EXPECT_EQ(s.row(15, 12, 26), "CLUB.WFL first ");
  EXPECT_EQ(s.row(13, 14, 29), "CLUB.WFL second ");
  EXPECT_EQ(s.row(24, 63, 77), "CLUB.WFL       ");
  EXPECT_EQ(s.program.helpPanelShown, 1);
  EXPECT_EQ(s.row(10, 65, 78), "C= Create File");
  EXPECT_EQ(s.attr(10, 65), attributeOf(11, 1));
}

TEST(SelectFile, ChoosingTheOpenFileLeavesEverything) {
  // The lower-case spelling checks that the entry WREN.WFL is recognised as the open file wren.wfl
  // whatever the case, and that the stored name keeps its spelling.
  for (const std::string open : {"WREN.WFL", "wren.wfl"}) {
    Files s({open, "ADDRESS.WFL", "CLUB.WFL"});
    s.toSecondCard();
    s.script.key(keys::down).key(keys::down).key(keys::enter);
    // Any result but reloadCardFile keeps the current card; a reload would go back to card 1.
    EXPECT_EQ(s.command(selectFile), Next::dispatch) << open;
    EXPECT_EQ(s.program.cardFileName, open);
    EXPECT_TRUE(s.program.cardFile.isOpen());
    EXPECT_EQ(s.program.currentCard, 2);
    EXPECT_EQ(s.program.card, test::card(open + " second"));
    EXPECT_EQ(s.program.helpPanelShown, 1);
    EXPECT_EQ(s.row(3, 65, 78), "\x19\x18 =  Down/Up ");
  }
}

TEST(SelectFile, MovingTheHighlight) {
  // The expected row is the screen row of the highlight, 3 to 22, and the entry is its place in
  // the list counted from 1.
  struct Case {
    int files;
    std::vector<Key> keys;
    int row;
    int entry;
  };
  const auto downs = [](int n) {
    return std::vector<Key>(static_cast<std::size_t>(n), keys::down);
  };
  const auto with = [](std::vector<Key> a, std::vector<Key> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Down scrolls only from row 22: 20 Downs reach entry 21 with entry 2 at the top. PgDn and PgUp
  // jump to the last and first name in view without scrolling, so PgUp then gives entry 2 on row
  // 3. After 21 Downs the top is entry 3, and 19 Ups reach it without a scroll. With 60 files the
  // movement stops at entry 50, the limit of the list.
  for (const Case& c : {
           Case{25, {}, 3, 1},
           Case{25, downs(19), 22, 20},
           Case{25, downs(20), 22, 21},
           Case{25, downs(30), 22, 25},
           Case{25, with(downs(2), {keys::pgDn}), 22, 20},
           Case{25, with(downs(2), {keys::pgDn, keys::pgUp}), 3, 1},
           Case{25, with(downs(20), {keys::pgUp}), 3, 2},
           Case{25, with(downs(22), {keys::pgUp, keys::pgDn}), 22, 23},
           Case{25, with(downs(20), std::vector<Key>(20, keys::up)), 3, 1},
           Case{25, with(downs(21), std::vector<Key>(19, keys::up)), 3, 3},
           Case{3, {keys::pgDn}, 5, 3},
           Case{3, {keys::pgDn, keys::pgUp}, 3, 1},
           Case{3, {keys::down, keys::up, keys::up}, 3, 1},
           Case{1, {keys::pgDn, keys::down, keys::pgUp}, 3, 1},
           Case{60, downs(70), 22, 50},
       }) {
    const std::string name = "F" + std::string(c.entry < 10 ? "0" : "") + std::to_string(c.entry);
    {
      Files s(numberedFiles(c.files));
      for (Key k : c.keys) s.script.key(k);
      s.command(selectFile);
      EXPECT_EQ(s.highlightedRows(), std::vector<int>{c.row})
          << c.files << " files, " << c.keys.size();
      // The window shows consecutive entries around the highlight, the others in green.
      for (int r = 3; r <= 22; ++r) {
        // The entry expected on row r, counted from the highlighted one: with entry 21 on row 22,
        // row 3 must show entry 2. Rows outside the list are passed over.
        const int n = c.entry + r - c.row;
        if (n < 1 || n > std::min(c.files, 50)) continue;
        const std::string shown = "F" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        EXPECT_EQ(s.windowRow(r), entryOf(shown)) << "row " << r;
        if (r != c.row) {
          EXPECT_EQ(s.attr(r, 65), attributeOf(10, 1)) << "row " << r;
        }
      }
    }
    // The same keys are played again in a fresh session with Enter added, to show that the
    // highlighted entry is also the one that gets opened.
    Files s(numberedFiles(c.files));
    for (Key k : c.keys) s.script.key(k);
    s.script.key(keys::enter);
    s.command(selectFile);
    EXPECT_EQ(s.program.cardFileName, name + ".WFL") << c.files << " files, " << c.keys.size();
  }
}

TEST(SelectFile, ScrollingFillsTheFreedLineInCyan) {
  Files s(numberedFiles(25));
  // Nineteen Downs reach row 22 and the twentieth scrolls the window by one line.
  for (int i = 0; i < 20; ++i) s.script.key(keys::down);
  s.command(selectFile);
  EXPECT_EQ(s.windowRow(22), entryOf("F21"));
  EXPECT_EQ(s.row(22, 77, 78), "  ");
  EXPECT_EQ(s.attr(22, 77), attributeOf(11, 1));
  EXPECT_EQ(s.row(23, 65, 76), std::string(12, ' '));  // nothing below the window
}

TEST(SelectFile, MovesPastTheEndsOnlyWait) {
  struct Case {
    int files;
    std::vector<Key> keys;
    double seconds;
  };
  // Each Up or Down that cannot move costs 0.2 seconds, and moves that succeed cost nothing. In
  // the fourth case two Ups at the top wait 0.4, PgDn jumps to the third file, and the Down there
  // waits another 0.2.
  for (const Case& c : {Case{3, {keys::up}, 0.2}, Case{3, {keys::down, keys::down}, 0.0},
                        Case{3, {keys::down, keys::down, keys::down}, 0.2},
                        Case{3, {keys::up, keys::up, keys::pgDn, keys::down}, 0.6},
                        Case{1, {keys::down, keys::up}, 0.4}}) {
    Files s(numberedFiles(c.files));
    for (Key k : c.keys) s.script.key(k);
    // Read after the fixture is built, so only time spent in the command and the loop counts.
    const double start = s.host.clock.timeOfDay();
    s.command(selectFile);
    EXPECT_NEAR(s.host.clock.timeOfDay() - start, c.seconds, 0.01) << c.keys.size() << " keys";
  }
}

TEST(SelectFile, HelpPanelMakesWayAndComesBackAsItWas) {
  for (const int shown : {1, 0}) {
    {
      Files s({"WREN.WFL", "CLUB.WFL"});
      // The panel is on after start-up, so one toggle gives the case where it was off before the
      // command.
      if (shown == 0) toggleHelpPanel(s.host, s.program.helpPanelShown);
      s.command(selectFile);
      EXPECT_EQ(s.program.helpPanelShown, 0);
      // Colour 1 on background 1 hides the panel's text without erasing it from the cells.
      EXPECT_EQ(s.attr(10, 65), attributeOf(1, 1));  // "C= Create File", invisible
      EXPECT_EQ(s.windowRow(4), entryOf("WREN"));
    }
    Files s({"WREN.WFL", "CLUB.WFL"});
    if (shown == 0) toggleHelpPanel(s.host, s.program.helpPanelShown);
    s.script.key(keys::esc);
    EXPECT_EQ(s.command(selectFile), Next::dispatch);
    // Esc must bring back the state from before the command, not simply switch the panel on.
    EXPECT_EQ(s.program.helpPanelShown, shown);
    EXPECT_EQ(s.highlightedRows(), std::vector<int>{});
    if (shown == 0) {
      // The list is gone: the window is blank cyan-on-blue space.
      for (int r = 3; r <= 22; ++r) {
        EXPECT_EQ(s.row(r, 65, 78), std::string(14, ' ')) << "row " << r;
        EXPECT_EQ(s.attr(r, 78), attributeOf(11, 1)) << "row " << r;
      }
    } else {
      EXPECT_EQ(s.row(10, 65, 78), "C= Create File");
    }
    EXPECT_EQ(s.program.cardFileName, "WREN.WFL");
  }
}

// The help panel hidden under the window keeps its text in the cells; none of it may stand
// after a name, highlighted or not, when the list opens or the highlight moves.
TEST(SelectFile, EachNameStandsWholeWithNothingAfterIt) {
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "opened");
    Files s({"GOOG.WFL", "WREN.WFL", "CLUB.WFL"});
    // The script ends with the list open.
    if (moved) s.script.key(keys::down).key(keys::down).key(keys::up);
    s.command(selectFile);
    const char* names[] = {"CLUB", "GOOG", "WREN"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.row(3 + i, 65, 78), entryOf(names[i]) + "  ");
      EXPECT_EQ(s.attr(3 + i, 77), attributeOf(11, 1));
    }
    // Two Downs and an Up from row 3 end on row 4; without keys the highlight stays on row 3.
    EXPECT_EQ(s.highlightedRows(), std::vector<int>{moved ? 4 : 3});
  }
}

TEST(SelectFile, MissingListIsReportedAndChangesNothing) {
  Files s({"WREN.WFL"});
  removeFile("WRENFILE");
  // No key is queued, so the message is still waiting on row 25 when the checks run.
  s.command(selectFile);
  EXPECT_EQ(s.row(25, 20, 49), "FILE NOT FOUND - PRESS ANY KEY");
  // The panel is still on and in its normal colours, although Select File hides it whenever the
  // list opens.
  EXPECT_EQ(s.program.helpPanelShown, 1);
  EXPECT_EQ(s.attr(10, 65), attributeOf(11, 1));
  EXPECT_TRUE(s.program.cardFile.isOpen());
}

TEST(SelectFile, OddListLinesShowAndOpenTheNamedFile) {
  const std::string list = std::string(" Directory of C:\\\r\nAB\r\n\x01\xfe\r\n") +
                           "LONG     WFL" + std::string(5000, '\xdb') + "\r\n" + "WREN     WFL";
  {
    Files s({"WREN.WFL", "LONG.WFL"});
    // Written after the fixture, whose refresh would overwrite it. Select File reads this text as
    // it stands and does not rebuild the list first.
    writeWholeFile("WRENFILE", list);
    s.command(selectFile);
    EXPECT_EQ(s.windowRow(3), entryOf("LONG"));
    EXPECT_EQ(s.windowRow(4), entryOf("WREN"));
    EXPECT_EQ(s.attr(5, 65), attributeOf(1, 1));  // only the hidden help panel there
  }
  Files s({"WREN.WFL", "LONG.WFL"});
  writeWholeFile("WRENFILE", list);
  s.script.key(keys::enter);
  s.command(selectFile);
  EXPECT_EQ(s.program.cardFileName, "LONG.WFL");
  EXPECT_EQ(s.program.card, test::card("LONG.WFL first", "555-0101"));
}

TEST(SelectFile, NoCardFileListed) {
  // A card file whose name no listing shows: the list is empty.
  Files s({"ADDRESSES.WFL"});
  ASSERT_EQ(readWholeFile("WRENFILE"), "");
  s.script.key(keys::pgDn).key(keys::pgUp).key(keys::enter).key(keys::down).key(keys::up);
  const double start = s.host.clock.timeOfDay();
  EXPECT_EQ(s.command(selectFile), std::nullopt);  // only Esc leaves
  // Only the Down and the Up wait, 0.2 seconds each. PgDn, PgUp and Enter do nothing on an empty
  // list, and Enter in particular must not try to open an entry that is not there.
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 0.4, 0.01);
  EXPECT_EQ(s.highlightedRows(), std::vector<int>{});
  EXPECT_EQ(s.program.helpPanelShown, 0);

  Files again({"ADDRESSES.WFL"});
  again.script.key(keys::enter).key(keys::esc);
  EXPECT_EQ(again.command(selectFile), Next::dispatch);
  EXPECT_EQ(again.program.helpPanelShown, 1);
  EXPECT_EQ(again.program.cardFileName, "ADDRESSES.WFL");
  EXPECT_TRUE(again.program.cardFile.isOpen());
}

TEST(CreateFile, TypedNameOpensTheFileWhateverEndsTheEntry) {
  struct Case {
    std::string onDisk;
    std::string typed;
    Key end;
    std::string opened;
  };
  // Enter, Esc, Down and Up all accept the name. The third case finds club.wfl from the typed
  // CLUB, and the last cuts longername to its first eight letters.
  for (const Case& c : {Case{"CLUB.WFL", "club", keys::enter, "CLUB.WFL"},
                        Case{"CLUB.WFL", "club.wfl", keys::esc, "CLUB.WFL"},
                        Case{"club.wfl", "CLUB", keys::down, "CLUB.WFL"},
                        Case{"LONGERNA.WFL", "longername", keys::up, "LONGERNA.WFL"}}) {
    Files s({"WREN.WFL", c.onDisk});
    s.toSecondCard();
    s.script.text(c.typed).key(c.end);
    EXPECT_EQ(s.command(createFile), Next::reloadCardFile) << c.typed;
    EXPECT_EQ(s.program.cardFileName, c.opened);
    EXPECT_EQ(s.program.currentCard, 1);
    // The card text holds the spelling on disk, which proves that the existing file was read and
    // no new one was made in capitals.
    EXPECT_EQ(s.program.card, test::card(c.onDisk + " first", "555-0101")) << c.typed;
    EXPECT_EQ(s.row(24, 63, 77), c.opened + std::string(15 - c.opened.size(), ' '));
    EXPECT_FALSE(s.host.video.cursor().visible);
  }
}

TEST(CreateFile, NewFileStartsCardEntryAndJoinsTheList) {
  Files s({"WREN.WFL", "A1.WFL", "A2.WFL", "A3.WFL"});
  // A file of several cards: the stack shows names that must go.
  test::writeCardFile("WREN.WFL", test::numberedCards(5));
  // The fixture loaded the two-card version, so the file is opened and loaded again to put the
  // five cards on screen.
  s.program.cardFile.open("WREN.WFL");
  reloadCardFile(s.program);
  ASSERT_EQ(s.row(13, 14, 20), "Card 02");

  s.script.text("fresh").key(keys::enter);
  s.command(createFile);
  // The name as typed, where the file name stands.
  EXPECT_EQ(s.row(24, 63, 77), "fresh          ");
  EXPECT_EQ(s.attr(24, 63), attributeOf(14, 1));
  // Before the first card is typed: the front card is blank and the stack is gone.
  EXPECT_EQ(s.row(20, 24, 41), std::string(18, ' '));
  EXPECT_EQ(s.row(15, 12, 48), std::string(37, ' '));
  EXPECT_EQ(s.row(13, 14, 50), std::string(37, ' '));
  // The new file is in the list even though the script ended before a card was typed.
  EXPECT_EQ(listedIn(readWholeFile("WRENFILE")), (Names{entryOf("A1"), entryOf("A2"), entryOf("A3"),
                                                        entryOf("FRESH"), entryOf("WREN")}));

  // FRESH.WFL exists by now but holds no card, so naming it again still leads to card entry, and
  // Esc after "Zed" saves that card.
  s.script.text("fresh").key(keys::enter).text("Zed").key(keys::esc);
  s.command(createFile);
  EXPECT_EQ(test::cardNames("FRESH.WFL"), (Names{"Zed"}));
  EXPECT_EQ(s.program.cardCount, 1);
  EXPECT_EQ(s.row(1, 35, 45), "CARDS:  1  ");
  // Line k of the stack lies two rows higher and two columns further right than the one before it:
  // k = 1 is row 13 from column 14, k = 6 is row 3 from column 24.
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(s.row(15 - 2 * k, 12 + 2 * k, 48 + 2 * k), std::string(37, ' '))
        << "stack line " << k;
  EXPECT_EQ(s.row(24, 63, 71), "FRESH.WFL");
}

TEST(CreateFile, RefusedNameReportsAndTheOpenFileStaysOpen) {
  struct Case {
    std::string typed;
    std::string message;
  };
  // The three names fail in different ways: FOLDER.WFL is a directory, nodir does not exist, and
  // an empty entry gives no file name at all.
  for (const Case& c : {Case{"folder", "ERROR NUMBER  75  - PRESS ANY KEY"},
                        Case{"nodir/x", "FILE NOT FOUND - PRESS ANY KEY"},
                        Case{"", "ERROR NUMBER  64  - PRESS ANY KEY"}}) {
    Files s({"WREN.WFL", "CLUB.WFL"});
    ::mkdir("FOLDER.WFL", 0777);
    s.script.text(c.typed).key(keys::enter);
    s.command(createFile);
    EXPECT_EQ(s.row(25, 20, 19 + static_cast<int>(c.message.size())), c.message) << c.typed;
    EXPECT_EQ(s.program.cardFileName, "WREN.WFL");
    ASSERT_TRUE(s.program.cardFile.isOpen());
    EXPECT_EQ(s.row(24, 63, 70), "WREN.WFL");
    EXPECT_EQ(s.row(13, 14, 28), "WREN.WFL second");
    // An empty entry must not turn into a file that consists of the extension alone.
    EXPECT_FALSE(fileExists(".WFL"));

    // After the report the loop goes on with the file that was open.
    s.script.text(c.typed).key(keys::enter).key(keys::esc).key(keys::down);
    // Enter ends the name, Esc answers the message, and only then does Down reach the command loop
    // and step to card 2.
    s.command(createFile);
    EXPECT_EQ(s.program.currentCard, 2) << c.typed;
    EXPECT_EQ(s.program.card, test::card("WREN.WFL second"));
  }
}

TEST(CreateFile, NameTheListCannotShowIsRefusedAndTheOpenFileComesBack) {
  for (const std::string typed : {"abc.txt", "a.b.wfl", ".wfl"}) {
    Files s({"WREN.WFL", "CLUB.WFL"});
    s.toSecondCard();
    // Compared after the refusal to show that the attempt neither made nor removed a file.
    const Names before = listDirectory();
    s.script.text(typed).key(keys::enter);
    s.command(createFile);
    EXPECT_EQ(s.row(25, 20, 48), "BAD FILE NAME - PRESS ANY KEY") << typed;
    EXPECT_EQ(s.program.cardFileName, "WREN.WFL");
    ASSERT_TRUE(s.program.cardFile.isOpen());
    EXPECT_EQ(s.row(24, 63, 80), "WREN.WFL" + std::string(10, ' '));
    EXPECT_EQ(s.row(15, 12, 26), "WREN.WFL second");
    EXPECT_EQ(listDirectory(), before) << typed;

    // The key goes to the message; the loop then goes on with the file that was open.
    s.script.text(typed).key(keys::enter).key(keys::esc).key(keys::up);
    s.command(createFile);
    EXPECT_EQ(s.row(25, 1, 65), std::string(65, ' '));
    EXPECT_EQ(s.program.card, test::card("WREN.WFL first", "555-0101")) << typed;
  }
}

// A name as long as the field leaves no letter behind when a shorter one follows it.
TEST(CreateFile, FileNameRowIsClearedOverItsWholeWidth) {
  Files s({"WREN.WFL"});
  // This name is 16 characters long, columns 63 to 78, while the entry field takes 12. Clearing
  // only the field would leave the old .WFL standing after the typed text.
  s.program.cardFileName = "ABCDEFGHIJKL.WFL";  // as a parameters file may name it
  showCard(s.program);
  ASSERT_EQ(s.row(24, 63, 78), "ABCDEFGHIJKL.WFL");
  // Without an end key the entry is still open, so the row shows the text as typed.
  s.script.text("abcdefghijkl");
  s.command(createFile);
  EXPECT_EQ(s.row(24, 63, 80), "abcdefghijkl      ");
  s.script.text("abcdefghijkl").key(keys::enter).key(keys::esc);
  s.command(createFile);  // the new file's first card is left blank
  EXPECT_EQ(s.program.cardFileName, "ABCDEFGH.WFL");
  EXPECT_EQ(s.row(24, 63, 80), "ABCDEFGH.WFL      ");
}

TEST(SelectFile, RefusedChoiceKeepsTheOpenFile) {
  Files s({"WREN.WFL"});
  ::mkdir("FOLDER.WFL", 0777);
  // A refresh would leave the directory out, so the list is written by hand. FOLDER comes first
  // and is therefore the entry that Enter chooses.
  writeWholeFile("WRENFILE", entryOf("FOLDER") + "\r\n" + entryOf("WREN") + "\r\n");
  s.script.key(keys::enter);
  s.command(selectFile);
  EXPECT_EQ(s.row(25, 20, 52), "ERROR NUMBER  75  - PRESS ANY KEY");
  EXPECT_EQ(s.program.cardFileName, "WREN.WFL");
  EXPECT_TRUE(s.program.cardFile.isOpen());
  EXPECT_EQ(s.program.helpPanelShown, 1);
}

}  // namespace
}  // namespace wren
