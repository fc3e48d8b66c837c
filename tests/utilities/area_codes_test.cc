#include "utilities/area_codes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/files/files.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/screen_checks.h"
#include "utilities/area_table.h"

namespace wren {
namespace {

using test::expectShown;

TEST(AreaTable, EntriesOfEightyBytesAnyLineEndAndAnyByte) {
  const std::string hundred = std::string(80, 'a') + std::string(20, 'b');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> entries;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF only", "one\ntwo\n", {"one", "two"}},
      {"CR only", "one\rtwo\r", {"one", "two"}},
      {"no end on the last line", "one\r\ntwo", {"one", "two"}},
      {"an empty line is one entry", "one\r\n\r\ntwo\r\n", {"one", "", "two"}},
      {"a line of 100 bytes gives two", hundred + "\r\n", {hundred, std::string(20, 'b')}},
      {"binary bytes stay", std::string("a\0b\x1b\xff", 5), {std::string("a\0b\x1b\xff", 5)}},
      {"LF CR is two ends", "one\n\rtwo", {"one", "", "two"}},
  };
  for (const Case& c : cases) {
    AreaTable table(c.text);
    ASSERT_EQ(table.size(), static_cast<int>(c.entries.size())) << c.what;
    for (int j = 1; j <= table.size(); ++j)
      EXPECT_EQ(table.text(j), c.entries[static_cast<std::size_t>(j - 1)]) << c.what;
  }
  // A megabyte on one line: 13,108 entries, the last one 16 bytes long.
  AreaTable big(std::string(1 << 20, 'x'));
  EXPECT_EQ(big.size(), (1 << 20) / 80 + 1);
  EXPECT_EQ(big.text(big.size()).size(), static_cast<std::size_t>((1 << 20) % 80));
}

// The entries of a text found a byte at a time, as the lookup defines them.
std::vector<std::string> entriesOneByOne(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    out.push_back(text.substr(start, end - start));
    for (std::size_t at = start + 80; at < end; at += 80) out.push_back(text.substr(at, end - at));
    start = end;
    if (start < text.size()) start += text.compare(start, 2, "\r\n") == 0 ? 2 : 1;
  }
  return out;
}

TEST(AreaTable, EntriesAgreeWithReadingTheTextAByteAtATime) {
  // Line ends of every kind at every place of a block of bytes, pairs split across blocks,
  // lines of up to three entries, and the index walked entry by entry or taken whole.
  std::mt19937 rng(80);
  const char* const pieces[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
  for (int trial = 0; trial < 800; ++trial) {
    std::string text;
    const int length = static_cast<int>(rng() % (trial % 4 ? 700 : 3000));
    while (static_cast<int>(text.size()) < length) {
      const std::size_t k = rng() % 10;
      if (k < 5) text += pieces[k];
      else text.append(rng() % (k == 9 ? 240 : 30), static_cast<char>('a' + k));
    }
    const std::vector<std::string> expected = entriesOneByOne(text);
    AreaTable walked(text);
    std::vector<std::string> found;
    for (int j = 1; walked.has(j); ++j) found.push_back(std::string(walked.text(j)));
    ASSERT_EQ(found, expected) << "trial " << trial;
    AreaTable whole(text);
    ASSERT_EQ(whole.size(), static_cast<int>(expected.size())) << "trial " << trial;
    ASSERT_FALSE(whole.has(whole.size() + 1));
  }
}

// Each entry looked at on its own: it matches when its text from the 26th character on holds
// the search, read in upper case.
std::vector<std::pair<int, std::size_t>> cityMatchesOneByOne(AreaTable& table,
                                                             const std::string& upper) {
  std::vector<std::pair<int, std::size_t>> out;
  for (int j = 1; table.has(j); ++j) {
    const std::string entry = upperAscii(std::string(table.text(j)));
    if (entry.size() > 25 && entry.find(upper, 25) != std::string::npos)
      out.push_back({j, entry.find(upper) + 1});
  }
  return out;
}

TEST(AreaTable, CitySearchAgreesWithLookingAtEveryEntryOnItsOwn) {
  // Short and long lines, every kind of line end, and texts that also stand before the 26th
  // character or run over the end of an entry, so that a search that moves on past entries
  // or past one occurrence to the next is checked against one that never does. Some tables
  // are long, with matches few and far apart, so that the search runs ahead of the index.
  std::mt19937 rng(26);
  const char* const ends[] = {"\r\n", "\n", "\r"};
  {
    for (int trial = 0; trial < 300; ++trial) {
      std::string text;
      const bool longTable = trial % 10 == 0;
      const int lines =
          longTable ? 300 + static_cast<int>(rng() % 400) : 1 + static_cast<int>(rng() % 12);
      const unsigned rare = trial % 20 == 0 ? 60 : 2;
      for (int line = 0; line < lines; ++line) {
        const std::size_t length = rng() % 4 == 0 ? rng() % 200 : rng() % 40;
        // Some lines can hold no match at all, some end in one.
        const std::string letters = rng() % rare == 0 ? "aAb " : "b ";
        for (std::size_t i = 0; i < length; ++i) text += letters[rng() % letters.size()];
        if (rng() % (rare + 1) == 0) text += "aab";
        text += ends[rng() % 3];
      }
      for (const std::string upper : {"", "A", "AB", "BA", "A A", "AAB", "B AAB", "Ab"}) {
        AreaTable table(text);
        std::vector<std::pair<int, std::size_t>> found;
        for (const AreaTable::CityMatch& m : table.cityMatches(upper))
          found.push_back({m.entry, m.position});
        AreaTable again(text);
        ASSERT_EQ(found, cityMatchesOneByOne(again, upper))
            << "search " << upper << " trial " << trial;
        if (!longTable) continue;
        // After the search, any entry as the list shows it, walked back from the end.
        const std::vector<std::string> entries = entriesOneByOne(text);
        ASSERT_EQ(table.size(), static_cast<int>(entries.size()));
        for (int j = table.size(); j >= 1; j -= 1 + static_cast<int>(rng() % 3))
          ASSERT_EQ(table.text(j), entries[static_cast<std::size_t>(j - 1)]) << "entry " << j;
        for (const std::string state : {"", "A", "AB A"})
          ASSERT_EQ(table.firstState(state), AreaTable(text).firstState(state)) << state;
      }
    }
    // A match only in the last line of a long table, at every place of its last bytes, with
    // and without a line end after it.
    const std::string filler = [] {
      std::string lines;
      for (int line = 0; line < 400; ++line) lines += "STATE         201        Townby\r\n";
      return lines;
    }();
    for (std::size_t pad = 0; pad < 100; ++pad) {
      for (const char* end : {"", "\r\n"}) {
        const std::string text = filler + std::string(30 + pad % 40, ' ') +
                                 std::string(pad, 'x') + "aAb" + end;
        AreaTable table(text);
        std::vector<std::pair<int, std::size_t>> found;
        for (const AreaTable::CityMatch& m : table.cityMatches("AAB"))
          found.push_back({m.entry, m.position});
        ASSERT_FALSE(found.empty()) << "pad " << pad;
        AreaTable again(text);
        EXPECT_EQ(found, cityMatchesOneByOne(again, "AAB")) << "pad " << pad;
      }
    }
  }
}

// Line k of a table in the lookup's layout: the state in columns 1 to 14, the code in 15 to
// 17, the cities from column 26.
std::string tableLine(int k) {
  char line[80];
  std::snprintf(line, sizeof line, "STATE%03d      %03d        City%03d, Townby", k, 200 + k, k);
  return line;
}

// The line as a city match shows it: the matched text in upper case.
std::string matched(int k, const std::string& text) {
  std::string line = tableLine(k);
  std::string upper;
  for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  line.replace(line.find(text), text.size(), upper);
  return line;
}

std::string tableOf(int lines) {
  std::string out;
  for (int k = 1; k <= lines; ++k) out += tableLine(k) + "\r\n";
  return out;
}

struct Lookup : test::MainScreenSession {
  explicit Lookup(const std::string& table) : MainScreenSession(test::numberedCards(2)) {
    writeWholeFile("WRENAREA.TXT", table);
    script.idle(0.1);
    run();
    before = host.video.visible();
  }
  // The entry shown on a row of the window, trailing blanks removed.
  std::string shown(int row) const {
    std::string s = this->row(row, 2, 79);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  int endBeeps(int tonesBefore) const { return (host.tonesSounded - tonesBefore) / 2; }
  // Bells of the console, told apart from the tones, each of which also rings one.
  int consoleBells() const { return frames.bells - host.tonesSounded; }
  // Whether a frame showed the text at (row, col) in the attribute.
  bool sawIn(int row, int col, const std::string& text, std::uint8_t attr) const {
    for (const Page& page : frames.frames) {
      bool all = rowOf(page, row, col, col + static_cast<int>(text.size()) - 1) == text;
      for (int i = 0; all && i < static_cast<int>(text.size()); ++i)
        all = page[static_cast<std::size_t>((row - 1) * screenCols + col - 1 + i)].attr == attr;
      if (all) return true;
    }
    return false;
  }
  Page before;
};

TEST(AreaCodes, WindowListsTheFirstEntriesAndEscPutsBackTheScreen) {
  Lookup s(tableOf(40));
  s.script.key(keys::ctrl('r')).idle(0.1);
  s.run();
  EXPECT_TRUE(s.frames.saw(16, 34, "Please Wait"));
  expectShown(s, 1, 1, "\xC9\xCD", attributeOf(11, 1));
  expectShown(s, 1, 32, " AreaCode Search  ", attributeOf(15, 5));
  expectShown(s, 17, 3,
              " <\x18\x19> <PgUp> <PgDn> <Home> <End> <ESC>    City = <Alt-C>    State = <Alt-S> ",
              attributeOf(0, 3));
  for (int r = 2; r <= 15; ++r) EXPECT_EQ(s.shown(r), tableLine(r - 1));
  expectShown(s, 16, 2, std::string(78, ' '), attributeOf(11, 1));

  s.script.key(keys::ctrl('r')).key(keys::esc).idle(0.1);
  s.run();
  for (int r = 1; r <= 17; ++r) EXPECT_EQ(s.row(r, 12, 80), test::Session::rowOf(s.before, r, 12, 80)) << r;
}

TEST(AreaCodes, ShortTableBeepsAtBothEndsAndHomeEndScrollItIn) {
  Lookup s(tableOf(5));
  const int tones = s.host.tonesSounded;
  s.script.key(keys::ctrl('r')).key(keys::up).key(keys::down).idle(0.1);
  s.run();
  EXPECT_EQ(s.endBeeps(tones), 2);
  EXPECT_EQ(s.shown(2), tableLine(1));
  s.script.key(keys::ctrl('r')).key(keys::home).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(2), "");
  EXPECT_EQ(s.shown(11), tableLine(1));
  EXPECT_EQ(s.shown(15), tableLine(5));
  s.script.key(keys::ctrl('r')).key(keys::end).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(11), tableLine(1));
  EXPECT_EQ(s.shown(15), tableLine(5));
}

TEST(AreaCodes, PagesMoveFourteenAndStopWithOneBeepTypeAheadDiscarded) {
  Lookup s(tableOf(20));
  const int tones = s.host.tonesSounded;
  // x typed during the move would ring the bell if it were kept.
  s.script.key(keys::ctrl('r')).key(keys::pgDn).text("x").idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(2), tableLine(7));
  EXPECT_EQ(s.shown(15), tableLine(20));
  EXPECT_EQ(s.endBeeps(tones), 1);
  EXPECT_EQ(s.consoleBells(), 0);
  s.script.key(keys::ctrl('r')).key(keys::pgDn).idle(0.1).key(keys::pgUp).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(2), tableLine(1));
  s.script.key(keys::ctrl('r')).key(keys::end).idle(0.1).key(keys::up).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(2), tableLine(6));
  EXPECT_EQ(s.shown(15), tableLine(19));
  s.script.key(keys::ctrl('r')).key(Key::character('q')).idle(0.1);
  s.run();
  EXPECT_EQ(s.consoleBells(), 1);  // any other key: the console bell
}

TEST(AreaCodes, StateSearchBringsTheStateToTheTopInYellow) {
  Lookup s(tableOf(40));
  s.script.key(keys::ctrl('r')).key(keys::alt('s')).text("state005").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_TRUE(s.frames.saw(16, 20, " Name: state005"));  // echoed as typed
  for (int r = 2; r <= 15; ++r) EXPECT_EQ(s.shown(r), tableLine(r + 3)) << r;
  expectShown(s, 2, 2, tableLine(5).substr(0, 17), attributeOf(14, 1));
  expectShown(s, 2, 19, tableLine(5).substr(17), attributeOf(11, 1));
  expectShown(s, 16, 20, std::string(40, ' '), attributeOf(11, 1));
  s.script.key(keys::ctrl('r')).key(keys::alt('s')).text("state005").key(keys::enter);
  s.script.key(keys::up).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(2), tableLine(4));
}

TEST(AreaCodes, StateNearTheEndStaysLowerAfterOneBeep) {
  Lookup s(tableOf(40));
  const int tones = s.host.tonesSounded;
  s.script.key(keys::ctrl('r')).key(keys::alt('s')).text("STATE035").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(s.endBeeps(tones), 1);
  EXPECT_EQ(s.shown(15), tableLine(40));
  EXPECT_EQ(s.shown(10), tableLine(35));
  EXPECT_EQ(s.shown(9), "");
}

TEST(AreaCodes, NothingFoundShowsTheNoticeThenTheListFromTheTop) {
  for (Key search : {keys::alt('s'), keys::alt('c')}) {
    Lookup s(tableOf(40));
    s.script.key(keys::ctrl('r')).key(keys::pgDn).idle(0.1).key(search).text("nowhere");
    s.script.key(keys::enter).idle(0.1);
    s.run();
    EXPECT_TRUE(s.frames.saw(10, 32, " Name Not Found "));
    EXPECT_EQ(s.shown(2), tableLine(1));
    EXPECT_EQ(s.shown(15), tableLine(14));
  }
  Lookup s(tableOf(3));
  s.script.key(keys::ctrl('r')).key(keys::alt('s')).text("zz").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_TRUE(s.sawIn(10, 32, " Name Not Found ", attributeOf(12 + 16, 1)));
}

TEST(AreaCodes, CitySearchHighlightsStateAndMatchInUpperCase) {
  Lookup s(tableOf(40));
  // One match: it scrolls to the top with the state part and the city in yellow.
  s.script.key(keys::ctrl('r')).key(keys::alt('c')).text("city017").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(2, 2, 26), tableLine(17).substr(0, 25));
  expectShown(s, 2, 2, tableLine(17).substr(0, 23), attributeOf(14, 1));
  expectShown(s, 2, 27, "CITY017", attributeOf(14, 1));
  expectShown(s, 2, 34, ", Townby", attributeOf(11, 1));
  EXPECT_EQ(s.shown(3), tableLine(18));
}

TEST(AreaCodes, ManyCityMatchesPauseBeforeTheFifteenthAndEndWithTheListFromTheTop) {
  Lookup s(tableOf(30));  // every line has "Townby" in its cities
  s.script.key(keys::ctrl('r')).key(keys::alt('c')).text("townby").key(keys::enter).idle(0.1);
  s.run();
  expectShown(s, 16, 25, "More - Hit Any Key To Continue", attributeOf(12 + 16, 1));
  EXPECT_EQ(s.shown(15).substr(0, 23), tableLine(14).substr(0, 23));
  s.script.key(keys::ctrl('r')).key(keys::alt('c')).text("townby").key(keys::enter);
  s.script.key(Key::character(' ')).idle(0.1);
  s.run();
  // The second page holds matches 15 to 28; the prompt stands again before the 29th.
  EXPECT_EQ(s.shown(15), matched(28, "Townby"));
  EXPECT_EQ(s.shown(2), matched(15, "Townby"));
  EXPECT_EQ(s.row(16, 25, 54), "More - Hit Any Key To Continue");
  s.script.key(keys::ctrl('r')).key(keys::alt('c')).text("townby").key(keys::enter);
  s.script.key(Key::character(' ')).key(Key::character(' ')).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(15), matched(30, "Townby"));
  EXPECT_EQ(s.row(16, 25, 59), std::string(35, ' '));
  s.script.key(keys::ctrl('r')).key(keys::alt('c')).text("townby").key(keys::enter);
  s.script.key(Key::character(' ')).key(Key::character(' ')).key(Key::character(' ')).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(2), tableLine(1));  // after the last page, the list from the top
}

TEST(AreaCodes, EntriesPastTheFourHundredNinetyNinthAreFound) {
  Lookup s(tableOf(600));
  s.script.key(keys::ctrl('r')).key(keys::alt('c')).text("city550").key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(2), matched(550, "City550"));
  s.script.key(keys::ctrl('r')).key(keys::end).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(15), tableLine(600));
}

TEST(AreaCodes, EmptySearchesFindTheFirstStateAndEveryLongEntry) {
  Lookup s("\r\n" + std::string(14, ' ') + "x\r\n" + tableOf(3));
  s.script.key(keys::ctrl('r')).key(keys::alt('s')).key(keys::enter).idle(0.1);
  s.run();
  // Entry 3 is found; the list ends two entries below it.
  EXPECT_EQ(s.shown(13), tableLine(1));
  EXPECT_EQ(s.shown(12), "");
  s.script.key(keys::ctrl('r')).key(keys::alt('c')).key(keys::enter).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(13), tableLine(1));  // three matches scrolled in, then a key is awaited
  EXPECT_EQ(s.shown(15), tableLine(3));
}

TEST(AreaCodes, OddTablesListWithoutHarm) {
  const std::string binary = std::string("\x01\x02\x1b[2J\x07\x00\xff", 9) + "\rTEXAS\n";
  Lookup s(binary + std::string(1 << 20, 'L') + "\r\n" + tableOf(2));
  s.script.key(keys::ctrl('r')).idle(0.1);
  s.run();
  EXPECT_EQ(s.row(2, 2, 10), std::string("\x01\x02\x1b[2J\x07\x00\xff", 9));
  EXPECT_EQ(s.shown(3), "TEXAS");
  EXPECT_EQ(s.shown(4), std::string(78, 'L'));
  s.script.key(keys::ctrl('r')).key(keys::end).idle(0.1);
  s.run();
  EXPECT_EQ(s.shown(15), tableLine(2));
  EXPECT_EQ(s.consoleBells(), 0);  // a byte 7 is a glyph, not a bell
}

TEST(AreaCodes, MissingTableShowsTheNoticeAndLeavesAnEmptyFile) {
  Lookup s(tableOf(1));
  removeFile("WRENAREA.TXT");
  s.script.key(keys::ctrl('r')).idle(6);
  s.run();
  EXPECT_TRUE(s.frames.saw(10, 22, "Wrenfold cannot find WRENAREA.TXT.  Copy"));
  EXPECT_TRUE(s.frames.saw(11, 22, "WRENAREA.TXT into this directory and try"));
  EXPECT_TRUE(s.frames.saw(12, 22, "again."));
  EXPECT_EQ(fileLength("WRENAREA.TXT"), 0);
  EXPECT_EQ(s.row(1, 12, 60), test::Session::rowOf(s.before, 1, 12, 60));  // the clock moved on
  for (int r = 2; r <= 17; ++r) EXPECT_EQ(s.row(r), test::Session::rowOf(s.before, r)) << r;
}

}  // namespace
}  // namespace wren
