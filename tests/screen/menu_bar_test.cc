/*
 * Drives the pull-down menu of row 1 with scripted keys and checks two things: the key it hands
 * back, and the screen. A run whose script closes the menu yields the key, and the page must then
 * look as it did before. A run whose script stops early leaves the menu waiting; the script's
 * exception ends it there, so the bar and an open box are still on the page to be compared cell by
 * cell. Tables give the key sequences, columns and rectangles, and reset gives a clean screen
 * between runs in one test.
 */
#include "screen/menu_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "screen/primitives.h"
#include "support/session.h"

namespace wren {
namespace {

using test::Session;

constexpr std::uint8_t barColour = attributeOf(0, 7);
constexpr std::uint8_t hotColour = attributeOf(4, 7);
constexpr std::uint8_t litColour = attributeOf(15, 4);

const std::string barText =
    " Farwire   Cards   Dial   Files   Wilbox   Print   Search   Utilities   Help ";

Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }
Key ext(int scan) { return Key::extended(static_cast<std::uint8_t>(scan)); }

// A screen every cell of which differs from its neighbours, blinking cells included.
Page patternPage() {
  Page page;
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= screenCols; ++c)
      page[static_cast<std::size_t>((r - 1) * screenCols + (c - 1))] =
          Cell{static_cast<std::uint8_t>(r * 31 + c * 7 + 1),
               static_cast<std::uint8_t>(r * 13 + c * 11)};
  return page;
}

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override { s.host.video.page(0) = patternPage(); }

  // A fresh screen and keyboard for the next run within one test.
  void reset() {
    // Keys left over from the last run would steer the next one, so the script must have been used
    // up.
    ASSERT_TRUE(s.script.empty());
    s.host.video = VideoMemory();
    s.host.keyboard = Keyboard();
    // The pattern goes in after the new VideoMemory, which has replaced the pages.
    s.host.video.page(0) = patternPage();
  }

  // Runs the menu on the scripted keys; nullopt when the menu still wanted a key at the end.
  std::optional<Key> runWith(const std::vector<Key>& typed) {
    for (Key k : typed) s.script.key(k);
    Key key = ch('/');
    try {
      runMenuBar(s.host, key);
    } catch (const test::ScriptEnded&) {
      // The exception comes from the wait for a key, so the page still shows the menu as it stood
      // at that moment; tests use this to look at an open box.
      return std::nullopt;
    }
    return key;
  }

  Cell cell(int r, int c) const { return s.host.video.at(0, r, c); }

  // Every cell of the rows from..to still as before the menu ran.
  void expectRowsUntouched(int from, int to) const {
    const Page before = patternPage();
    for (int r = from; r <= to; ++r)
      for (int c = 1; c <= screenCols; ++c)
        ASSERT_EQ(cell(r, c), before[static_cast<std::size_t>((r - 1) * screenCols + (c - 1))])
            << "row " << r << " col " << c;
  }

  Session s;
};

// ---------------------------------------------------------------------------------------
// What the menu hands back

struct MenuCase {
  const char* name;
  std::vector<Key> typed;
  Key expected;
};

// GoogleTest finds this by its name and prints the case with it; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// What a letter does depends on whether a box is open. An open box tries it on its own items first
// and then on the titles: d in Cards gives ch(4), but once the box is closed it gives ext(32), as
// in the bar. The last case counts the wrap: nine rights pass through the nine titles back to
// Farwire, then five lefts go to Help, Utilities, Search, Print and Wilbox, and Enter gives
// ch(12).
const std::vector<MenuCase>& menuCases() {
  static const std::vector<MenuCase> cases = {
      {"EscLeavesWithNoKey", {keys::esc}, Key::none()},
      {"EnterAtOnceStartsFarwire", {keys::enter}, ch(1)},
      {"AOnlyHighlightsFarwire", {ch('a'), keys::enter}, ch(1)},
      {"UpperCaseAWorksTheSame", {ch('A'), keys::enter}, ch(1)},
      {"DReturnsDialAtOnce", {ch('d')}, ext(32)},
      {"LReturnsWilboxAtOnce", {ch('l')}, ch(12)},
      {"UpperCaseLWorksTheSame", {ch('L')}, ch(12)},
      {"RightOpensCardsThenRightHighlightsDial", {keys::right, keys::right, keys::enter}, ext(32)},
      {"ThirdRightOpensFiles", {keys::right, keys::right, keys::right, ch('s')}, ext(31)},
      {"LeftFromFarwireOpensHelp", {keys::left, ch('c')}, ext(22)},
      {"RightFromHelpWrapsToFarwire", {ch('h'), keys::right, keys::enter}, ch(1)},
      {"LeftFromCardsToFarwireOnlyHighlights", {ch('c'), keys::left, keys::enter}, ch(1)},
      {"DInCardsDeletesNotDials", {ch('c'), ch('d')}, ch(4)},
      {"AInPrintPrintsAllNotFarwire", {ch('p'), ch('a')}, ext(16)},
      {"CInFilesCreatesNotCards", {ch('f'), ch('c')}, ext(46)},
      {"AInHelpTogglesHelpNotFarwire", {ch('h'), ch('a')}, ext(35)},
      {"OInSearchSearchesNotes", {ch('s'), ch('o')}, ext(49)},
      {"XInUtilitiesQuits", {ch('u'), ch('x')}, ext(45)},
      {"EInUtilitiesExitsToShell", {ch('u'), ch('e')}, ext(18)},
      {"DownClosesCardsAndEnterReopens", {ch('c'), keys::down, keys::enter, ch('m')}, ext(50)},
      {"UpClosesCardsSoDIsDialAgain", {ch('c'), keys::up, ch('d')}, ext(32)},
      {"EscInAPullDownLeavesTheMenu", {ch('u'), keys::esc}, Key::none()},
      {"TitleLetterInAPullDownOpensThatTitle", {ch('c'), ch('f'), ch('s')}, ext(31)},
      {"UnderTitleLetterInUtilitiesOpensPrint", {ch('u'), ch('p'), ch('a')}, ext(16)},
      {"LetterOfAContinuationLineChoosesNothing", {ch('p'), ch('r'), keys::enter, ch('c')},
       ext(25)},
      {"FarwireLetterFromAPullDownOnlyHighlights", {ch('s'), ch('a'), keys::enter}, ch(1)},
      {"IgnoredKeysInTheBar", {ch('x'), ch('/'), keys::function(1), ch('7'), ch('d')}, ext(32)},
      // Alt-F6 and Alt-F4 have scan codes 'm' and 'k'; folding them would make arrows.
      {"AltF6IsNotUpperCasedToRight", {ext(109), keys::enter}, ch(1)},
      {"AltF4IsNotUpperCasedToLeft", {ext(107), keys::enter}, ch(1)},
      {"ArrowsWalkTheWholeBar",
       {keys::right, keys::right, keys::right, keys::right, keys::right, keys::right,
        keys::right, keys::right, keys::right, keys::left, keys::left, keys::left, keys::left,
        keys::left, keys::enter},
       ch(12)},
  };
  return cases;
}

class MenuBarResultTest : public MenuBarTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuBarResultTest, ReturnsTheKeyAndRestoresRowOne) {
  const MenuCase& c = GetParam();
  const std::optional<Key> key = runWith(c.typed);
  ASSERT_TRUE(key.has_value()) << "the menu waited for more keys";
  EXPECT_EQ(key->code(), c.expected.code());
  EXPECT_TRUE(s.script.empty()) << "keys left over: the menu returned too early";
  expectRowsUntouched(1, screenRows);
  // The cells are put back, but the drawing colour is left at that of the lit title, so code that
  // draws afterwards must set its own.
  EXPECT_EQ(s.host.video.attribute(), litColour);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuBarResultTest, ::testing::ValuesIn(menuCases()),
                         [](const ::testing::TestParamInfo<MenuCase>& c) {
                           // This becomes part of the test's name, so it must be unique in the
                           // table and hold just letters, digits or underscores.
                           return std::string(c.param.name);
                         });

// Every item of every pull-down, chosen with its hot letter in either case.
struct ItemCase {
  char title;
  char item;
  Key expected;
};

TEST_F(MenuBarTest, EveryItemReturnsItsShortcut) {
  // Farwire, Dial and Wilbox have no pull-down and so no entry here.
  const std::vector<ItemCase> items = {
      {'c', 'a', ext(30)}, {'c', 'd', ch(4)},   {'c', 'e', ch(5)},   {'c', 'i', ch(9)},
      {'c', 'm', ext(50)}, {'f', 'c', ext(46)}, {'f', 's', ext(31)}, {'p', 'c', ext(25)},
      {'p', 'a', ext(16)}, {'s', 'n', ext(33)}, {'s', 'o', ext(49)}, {'u', 'a', ch(18)},
      {'u', 'c', ch(3)},   {'u', 'e', ext(18)}, {'u', 'k', ch(11)},  {'u', 'n', ch(14)},
      {'u', 'o', ch(15)},  {'u', 'x', ext(45)}, {'h', 'c', ext(22)}, {'h', 'a', ext(35)},
  };
  for (const ItemCase& item : items) {
    for (const bool upper : {false, true}) {
      SCOPED_TRACE(std::string("title ") + item.title + " item " + item.item +
                   (upper ? " upper" : " lower"));
      // Subtracting 32 turns a small ASCII letter into its capital, 'c' 99 into 'C' 67. It is
      // right for small letters alone, which the table keeps to.
      const auto fold = [&](char c) { return ch(upper ? static_cast<char>(c - 32) : c); };
      reset();
      const std::optional<Key> key = runWith({fold(item.title), fold(item.item)});
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(key->code(), item.expected.code());
      expectRowsUntouched(1, screenRows);
    }
  }
}

TEST_F(MenuBarTest, TheKeyPassedInIsIgnored) {
  s.script.key(keys::esc);
  Key key = keys::alt('x');
  runMenuBar(s.host, key);
  EXPECT_TRUE(key.isNone());
}

// ---------------------------------------------------------------------------------------
// The bar as drawn

struct TitleSpot {
  std::string highlight;
  int column;
};

// A highlight takes in one blank on each side of the word: Farwire is lit over columns 2 to 10 and
// Cards over 12 to 18, so column 11 belongs to neither.
const std::vector<TitleSpot> titleSpots = {
    {" Farwire ", 2}, {" Cards ", 12},  {" Dial ", 20},      {" Files ", 27}, {" Wilbox ", 35},
    {" Print ", 44},  {" Search ", 52}, {" Utilities ", 61}, {" Help ", 73},
};
// Mostly the first letter of a title, but Farwire answers to its second letter, the a at column 4,
// and Wilbox to its third, the l at column 38.
const std::vector<int> hotColumns = {4, 13, 21, 28, 38, 45, 53, 62, 74};

// Row 1 as the bar shows it with title `selected` (from 0) lit.
void expectBar(const Session& s, std::size_t selected) {
  const TitleSpot& lit = titleSpots[selected];
  const int litTo = lit.column + static_cast<int>(lit.highlight.size()) - 1;
  // Column 1 is blank before the bar's text, and the 78 characters so far are filled up to the
  // width of the screen.
  std::string text = " " + barText;
  text.resize(screenCols, ' ');
  EXPECT_EQ(s.row(1), text);
  for (int c = 1; c <= screenCols; ++c) {
    std::uint8_t want = barColour;
    for (int hot : hotColumns)
      if (c == hot) want = hotColour;
    // Comes after the hot letters, because the highlight covers the title's hot letter as well.
    if (c >= lit.column && c <= litTo) want = litColour;
    EXPECT_EQ(s.attr(1, c), want) << "column " << c << " with " << lit.highlight << " lit";
  }
}

TEST_F(MenuBarTest, BarShowsFarwireLitAtStartAndIsNotRedrawnWhileIdle) {
  s.script.idle(3);
  const double before = s.host.clock.timeOfDay();
  EXPECT_FALSE(runWith({}).has_value());
  EXPECT_GE(s.host.clock.timeOfDay() - before, 3.0);
  expectBar(s, 0);
  expectRowsUntouched(2, screenRows);
}

TEST_F(MenuBarTest, EachTitleLightsAtItsColumn) {
  for (std::size_t n = 0; n < titleSpots.size(); ++n) {
    SCOPED_TRACE(titleSpots[n].highlight);
    reset();
    // From Farwire, n rights light title n; n stays below nine, so nothing wraps. A box may be
    // open beneath, which is why just row 1 is compared.
    EXPECT_FALSE(runWith(std::vector<Key>(n, keys::right)).has_value());
    expectBar(s, n);
  }
}

// ---------------------------------------------------------------------------------------
// Pull-downs

struct PullDownCase {
  char letter;
  std::size_t title;
  // The rectangle includes the frame, so a box has bottom - top - 1 lines of right - left - 1
  // characters: Cards, rows 2 to 8 and columns 11 to 20, has five lines of eight.
  int top, left, bottom, right;
  std::vector<std::string> lines;
  std::vector<int> hot;  // index of the red letter in each line, -1 for none
};

void PrintTo(const PullDownCase& c, std::ostream* os) { *os << "pull-down " << c.letter; }

const std::vector<PullDownCase>& pullDowns() {
  // A continuation line such as Record has -1: it belongs to the item above and answers to no
  // letter. Notes is hot at its o and the last Exit at its x, because an earlier line of the same
  // box has the n or the e.
  static const std::vector<PullDownCase> cases = {
      {'c', 1, 2, 11, 8, 20,
       {" Add    ", " Delete ", " Export ", " Import ", " Modify "}, {1, 1, 1, 1, 1}},
      {'f', 3, 2, 26, 5, 35, {" Create ", " Select "}, {1, 1}},
      {'p', 5, 2, 43, 6, 53, {" Current ", "  Record ", " All     "}, {1, -1, 1}},
      {'s', 6, 2, 51, 5, 59, {" Names ", " Notes "}, {1, 2}},
      {'u', 7, 2, 60, 11, 74,
       {" AreaCodes   ", " Calendar    ", " Exit to DOS ", " Keys On/Off ", " NotePad     ",
        " Operating   ", "  Parameters ", " Exit        "},
       {1, 1, 1, 1, 1, 1, -1, 2}},
      {'h', 8, 2, 72, 5, 80, {" Ctrl- ", " Alt-  "}, {1, 1}},
  };
  return cases;
}

class PullDownTest : public MenuBarTest, public ::testing::WithParamInterface<PullDownCase> {};

TEST_P(PullDownTest, BoxIsDrawnAtItsRectangleWhileOpen) {
  const PullDownCase& p = GetParam();
  EXPECT_FALSE(runWith({ch(p.letter)}).has_value());
  expectBar(s, p.title);
  const Page before = patternPage();
  for (int r = 2; r <= screenRows; ++r) {
    for (int c = 1; c <= screenCols; ++c) {
      const Cell got = cell(r, c);
      const bool inside = r >= p.top && r <= p.bottom && c >= p.left && c <= p.right;
      if (!inside) {
        ASSERT_EQ(got, before[static_cast<std::size_t>((r - 1) * screenCols + (c - 1))])
            << "outside the box at row " << r << " col " << c;
        continue;
      }
      const bool top = r == p.top, bottom = r == p.bottom;
      const bool left = c == p.left, right = c == p.right;
      std::uint8_t wantCh = 0;
      std::uint8_t wantAttr = barColour;
      if (top) {
        wantCh = left ? 218 : right ? 191 : 196;
      } else if (bottom) {
        wantCh = left ? 192 : right ? 217 : 196;
      } else if (left || right) {
        wantCh = 179;
      } else {
        const auto line = static_cast<std::size_t>(r - p.top - 1);
        const auto at = static_cast<std::size_t>(c - p.left - 1);
        wantCh = static_cast<std::uint8_t>(p.lines[line][at]);
        if (p.hot[line] == static_cast<int>(at)) wantAttr = hotColour;
      }
      EXPECT_EQ(got.ch, wantCh) << "row " << r << " col " << c;
      EXPECT_EQ(got.attr, wantAttr) << "row " << r << " col " << c;
    }
  }
}

TEST_P(PullDownTest, ClosingRestoresTheCellsUnderIt) {
  const PullDownCase& p = GetParam();
  // Down closes the box but not the menu: the title stays lit and the menu waits for another key.
  EXPECT_FALSE(runWith({ch(p.letter), keys::down}).has_value());
  expectBar(s, p.title);
  expectRowsUntouched(2, screenRows);
}

TEST_P(PullDownTest, EnterReopensAfterUp) {
  const PullDownCase& p = GetParam();
  // Up closes the box as down does, and Enter on the lit title opens it again. Two opposite
  // corners are enough here, since the drawing test checks the rest.
  EXPECT_FALSE(runWith({ch(p.letter), keys::up, keys::enter}).has_value());
  expectBar(s, p.title);
  EXPECT_EQ(cell(p.top, p.left).ch, 218);
  EXPECT_EQ(cell(p.bottom, p.right).ch, 217);
}

INSTANTIATE_TEST_SUITE_P(Titles, PullDownTest, ::testing::ValuesIn(pullDowns()),
                         [](const ::testing::TestParamInfo<PullDownCase>& c) {
                           return std::string(1, c.param.letter);
                         });

TEST_F(MenuBarTest, RightWalksCardsOpenDialClosedFilesOpen) {
  EXPECT_FALSE(runWith({keys::right}).has_value());
  expectBar(s, 1);
  EXPECT_EQ(cell(2, 11).ch, 218);

  reset();
  // Dial has no box, so moving on to it must also clear away the Cards box opened on the way.
  EXPECT_FALSE(runWith({keys::right, keys::right}).has_value());
  expectBar(s, 2);
  expectRowsUntouched(2, screenRows);

  reset();
  EXPECT_FALSE(runWith({keys::right, keys::right, keys::right}).has_value());
  expectBar(s, 3);
  EXPECT_EQ(cell(2, 26).ch, 218);
  EXPECT_EQ(cell(5, 35).ch, 217);
}

TEST_F(MenuBarTest, LeftFromFarwireOpensHelp) {
  EXPECT_FALSE(runWith({keys::left}).has_value());
  expectBar(s, 8);
  EXPECT_EQ(cell(2, 72).ch, 218);
  EXPECT_EQ(cell(5, 80).ch, 217);
}

}  // namespace
}  // namespace wren
