/*
 * Compares the program's fixed screens and boxes cell by cell with their expected characters and
 * colours. Boxes are built into a CellImage and read through cellOf, textOf, expectText and
 * expectFrame, with rows and columns from 0; whole screens are drawn on a video page and read
 * through a Session, with both from 1. The card form's expected picture is worked out from the
 * geometry of its overlapping cards, while the other texts are written out. Tests that wait for
 * keys script them in the Session first, then check what was shown and that no key is left over.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screen/card_form.h"
#include "screen/ctrl_keys_box.h"
#include "screen/help_panel.h"
#include "screen/modem_notice.h"
#include "screen/primitives.h"
#include "screen/terminal_boxes.h"
#include "support/session.h"

namespace wren {
namespace {

using test::Session;

constexpr std::uint8_t attr(int fg, int bg) { return attributeOf(fg, bg); }

// Fills every cell of a page with varied characters and colours, blinking ones included.
void fillPattern(VideoMemory& video, int page) {
  // The casts keep the low eight bits: row 10 column 10 gets character 380 - 256 = 124 and
  // attribute 240, whose top bit is blink. Neighbouring cells differ in both bytes, so content
  // restored one place off is noticed.
  for (int r = 1; r <= screenRows; ++r)
    for (int c = 1; c <= screenCols; ++c)
      video.at(page, r, c) = Cell{static_cast<std::uint8_t>(r * 31 + c * 7),
                                  static_cast<std::uint8_t>(r * 13 + c * 11)};
}

// One cell of a box image: its character and attribute.
struct ImageCell {
  std::uint8_t ch;
  std::uint8_t attr;
};

// An image holds two bytes a cell, character then attribute, row after row without gaps. At width
// 19, row 1 column 1 starts at byte 2 * (19 + 1) = 40.
ImageCell cellOf(const CellImage& image, int width, int row, int col) {
  const auto at = static_cast<std::size_t>(2 * (row * width + col));
  return {static_cast<std::uint8_t>(image.at(at)), static_cast<std::uint8_t>(image.at(at + 1))};
}

// The run has to fit in its row; past the width it would go on reading at the start of the next
// one.
std::string textOf(const CellImage& image, int width, int row, int col, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i)
    out += static_cast<char>(cellOf(image, width, row, col + static_cast<int>(i)).ch);
  return out;
}

// Checks that a run of cells holds a text in one colour.
void expectText(const CellImage& image, int width, int row, int col, const std::string& text,
                std::uint8_t colour) {
  // The text is compared as a whole so that a failure shows the full run, the colours one by one
  // so that it names the column.
  EXPECT_EQ(textOf(image, width, row, col, text.size()), text) << "row " << row << " col " << col;
  for (std::size_t i = 0; i < text.size(); ++i)
    EXPECT_EQ(cellOf(image, width, row, col + static_cast<int>(i)).attr, colour)
        << "row " << row << " col " << col + static_cast<int>(i);
}

// Checks a double-line frame around a whole box image, skipping the cells of a title.
void expectFrame(const CellImage& image, int width, int height, std::uint8_t colour,
                 int titleFrom, std::size_t titleLength) {
  // One past the title's last cell: a title of 13 at column 3 leaves out columns 3 to 15. Those
  // cells are for expectText to check.
  const int titleTo = titleFrom + static_cast<int>(titleLength);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const bool top = r == 0, bottom = r == height - 1, left = c == 0, right = c == width - 1;
      if (!(top || bottom || left || right)) continue;
      if (top && c >= titleFrom && c < titleTo) continue;
      // In code page 437, 201, 187, 200 and 188 are the double-line corners, 205 the horizontal
      // line and 186 the vertical. Top and bottom are decided first, so 186 is left for the sides
      // between the corners.
      std::uint8_t want = top ? (left ? 201 : right ? 187 : 205)
                          : bottom ? (left ? 200 : right ? 188 : 205)
                                   : 186;
      const ImageCell cell = cellOf(image, width, r, c);
      EXPECT_EQ(cell.ch, want) << "row " << r << " col " << c;
      EXPECT_EQ(cell.attr, colour) << "row " << r << " col " << c;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Card form

// The outline of card k of the stack, k = 0 the front card, each card behind two rows up
// and two columns right of the one before.
struct CardRect {
  // All four edges belong to the card, and they are screen rows and columns from 1.
  int top, left, bottom, right;
  bool covers(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
  bool onEdge(int r, int c) const {
    return covers(r, c) && (r == top || r == bottom || c == left || c == right);
  }
};

// The front card covers rows 14 to 24 and columns 1 to 50; the last, k = 6, covers rows 2 to 12
// and columns 13 to 62.
CardRect stackCard(int k) { return {14 - 2 * k, 1 + 2 * k, 24 - 2 * k, 50 + 2 * k}; }

// A card's edge shows where no card in front of it covers it.
bool frameVisibleAt(int r, int c) {
  // Only cards with a smaller number lie in front. At row 15 column 3 the left edge of card 1 is
  // covered by card 0, so nothing shows; at row 14 column 3 the top edge of card 0 itself shows.
  for (int k = 0; k < 7; ++k) {
    if (!stackCard(k).onEdge(r, c)) continue;
    bool hidden = false;
    for (int j = 0; j < k; ++j) hidden = hidden || stackCard(j).covers(r, c);
    if (!hidden) return true;
  }
  return false;
}

// The line-drawing glyph that joins a frame cell to its visible neighbours.
std::optional<std::uint8_t> joiningGlyph(int r, int c) {
  // Neighbours may lie off the screen, as column 0 does for the front card. No card covers those
  // places, so they count as not joined.
  const bool up = frameVisibleAt(r - 1, c), down = frameVisibleAt(r + 1, c);
  const bool left = frameVisibleAt(r, c - 1), right = frameVisibleAt(r, c + 1);
  // One bit for each direction. At row 14 column 3 there are neighbours above, left and right,
  // which makes 0b1011 and so glyph 193, the line with a branch upwards.
  const int joins = (up ? 8 : 0) | (down ? 4 : 0) | (left ? 2 : 0) | (right ? 1 : 0);
  static const std::map<int, std::uint8_t> glyphs = {
      {0b0011, 196}, {0b1100, 179}, {0b0101, 218}, {0b0110, 191},
      {0b1001, 192}, {0b1010, 217}, {0b1011, 193}, {0b1101, 195},
  };
  // A combination outside the table gives no glyph, which the caller treats as a failure instead
  // of guessing one.
  auto found = glyphs.find(joins);
  if (found == glyphs.end()) return std::nullopt;
  return found->second;
}

struct Label {
  int row, col;
  std::string text;
  std::uint8_t colour;
};

// Trailing blanks, as in "Num1 ", are part of a label, so their colour is checked too.
std::vector<Label> formLabels() {
  std::vector<Label> labels = {
      {15, 6, "Name:", attr(11, 1)},   {16, 3, "Address:", attr(11, 1)},
      {17, 6, "City:", attr(11, 1)},   {18, 5, "State:", attr(11, 1)},
      {19, 7, "Zip:", attr(11, 1)},    {20, 5, "Phone:", attr(13, 1)},
      {20, 18, "Num1 ", attr(13, 1)},  {21, 18, "Num2 ", attr(13, 1)},
      {23, 3, "Note:", attr(11, 1)},   {24, 52, "Data File: ", attr(13, 1)},
  };
  // One label for each of the six cards behind, from row 13 column 5 to row 3 column 15. Each sits
  // one row below its card's top edge and two columns right of its left edge.
  for (int row = 13, col = 5; row >= 3; row -= 2, col += 2)
    labels.push_back({row, col, "Name:", attr(10, 1)});
  return labels;
}

class CardFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The form is drawn on page 2, which is the page cell reads. The colour is set ahead of the
    // clear and the drawing because blanks and frames are both expected in 10 on 1.
    s.host.video.setPages(2, 2);
    setColour(s.host, 10, 1);
    s.host.video.clearScreen();
    drawCardForm(s.host);
  }
  const Cell& cell(int r, int c) const { return s.host.video.at(2, r, c); }
  Session s;
};

TEST_F(CardFormTest, CornersAndJoinsSitWhereTheCardsMeet) {
  struct Case {
    int row, col;
    std::uint8_t glyph;
  };
  // These glyphs are written out by hand, as a check that does not depend on joiningGlyph. At row
  // 22 column 50, for example, the bottom edge of card 1 runs into the right edge of the front
  // card, hence 195.
  const Case cases[] = {
      {14, 1, 218},  {14, 50, 191}, {24, 1, 192},  {24, 50, 217},  // front card, k = 0
      {12, 3, 218},  {13, 3, 179},  {14, 3, 193},  {12, 52, 191},  // k = 1
      {22, 50, 195}, {22, 51, 196}, {22, 52, 217},                 // k = 1 bottom right
      {2, 13, 218},  {3, 13, 179},  {4, 13, 193},  {2, 62, 191},   // k = 6
      {12, 60, 195}, {12, 61, 196}, {12, 62, 217},                 // k = 6 bottom right
      {24, 2, 196},  {24, 49, 196}, {19, 1, 179},  {19, 50, 179},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell(c.row, c.col).ch, c.glyph) << "row " << c.row << " col " << c.col;
    EXPECT_EQ(cell(c.row, c.col).attr, attr(10, 1)) << "row " << c.row << " col " << c.col;
  }
}

TEST_F(CardFormTest, LabelsCarryTheirColours) {
  for (const Label& label : formLabels()) {
    // The last column given to row is included, hence the - 1: "Name:" at column 5 is read from 5
    // to 9.
    EXPECT_EQ(s.row(label.row, label.col, label.col + static_cast<int>(label.text.size()) - 1),
              label.text)
        << "row " << label.row << " col " << label.col;
    for (std::size_t i = 0; i < label.text.size(); ++i)
      EXPECT_EQ(s.attr(label.row, label.col + static_cast<int>(i)), label.colour)
          << label.text << " at row " << label.row;
  }
}

// Every cell is a label, a visible card edge joined to its neighbours, or left blank.
TEST_F(CardFormTest, EveryCellIsLabelFrameOrBlank) {
  // Labels are spread into single cells first, so that the walk over the screen can look each
  // place up by row and column.
  std::map<std::pair<int, int>, Cell> labelCells;
  for (const Label& label : formLabels())
    for (std::size_t i = 0; i < label.text.size(); ++i)
      labelCells[{label.row, label.col + static_cast<int>(i)}] =
          Cell{static_cast<std::uint8_t>(label.text[i]), label.colour};

  for (int r = 1; r <= screenRows; ++r) {
    for (int c = 1; c <= screenCols; ++c) {
      SCOPED_TRACE("row " + std::to_string(r) + " col " + std::to_string(c));
      if (auto found = labelCells.find({r, c}); found != labelCells.end()) {
        // A label on top of a visible edge would leave two answers for one cell, so the expected
        // tables must not overlap.
        ASSERT_FALSE(frameVisibleAt(r, c));
        EXPECT_EQ(cell(r, c), found->second);
      } else if (frameVisibleAt(r, c)) {
        const auto glyph = joiningGlyph(r, c);
        ASSERT_TRUE(glyph.has_value());
        EXPECT_EQ(cell(r, c), (Cell{*glyph, attr(10, 1)}));
      } else {
        EXPECT_EQ(cell(r, c), (Cell{' ', attr(10, 1)}));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Help panel

const std::vector<std::string>& panelRows() {
  // One string for each panel row, 19 in all, for screen rows 3 to 21. The widths differ and
  // trailing blanks count, since each row is compared over its own length. In code page 437, \x19
  // and \x18 are the down and up arrows.
  static const std::vector<std::string> rows = {
      "\x19\x18 =  Down/Up ", "PgDn= \x19/7",     "/= Menu Bar    ", "            ",
      "            ",         "  Alt-Keys  ",     "A= Add Card ",    "C= Create File",
      "D= Dial Number",         "E= Exit Shell ",   "F= Find Name",    "H= Help Toggle",
      "M= Modify Card",         "N= Search Notes",  "P= Print Label",  "Q= Print All",
      "S= Select File",         "U= Utilities",     "X= Quit     ",
  };
  return rows;
}

TEST(HelpPanel, TwoTogglesRestoreTheFlagAndLeaveTheTextInTheSecondColour) {
  struct Case {
    int start;
    int afterFirst;
    std::uint8_t firstColour;
    std::uint8_t secondColour;
  };
  const Case cases[] = {
      {0, 1, attr(11, 1), attr(1, 1)},
      {1, 0, attr(1, 1), attr(11, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("starting from " + std::to_string(c.start));
    Session s;
    // With a pattern underneath, the panel's text and blanks can be right only if the toggles
    // wrote them.
    fillPattern(s.host.video, 2);
    // These cells lie just left of the panel and just below its last row, and must come through
    // both toggles unchanged.
    const Cell besideTop = s.host.video.at(2, 3, 64), below = s.host.video.at(2, 22, 65);
    s.host.video.setPages(2, 2);

    int shown = c.start;
    toggleHelpPanel(s.host, shown);
    EXPECT_EQ(shown, c.afterFirst);
    EXPECT_EQ(s.attr(3, 65), c.firstColour);
    toggleHelpPanel(s.host, shown);
    EXPECT_EQ(shown, c.start);

    for (std::size_t i = 0; i < panelRows().size(); ++i) {
      const int row = 3 + static_cast<int>(i);
      const std::string& text = panelRows()[i];
      // The panel starts at column 65 and the end column is included, so a text of 12 runs from 65
      // to 76.
      EXPECT_EQ(s.row(row, 65, 64 + static_cast<int>(text.size())), text) << "row " << row;
      for (std::size_t j = 0; j < text.size(); ++j)
        EXPECT_EQ(s.attr(row, 65 + static_cast<int>(j)), c.secondColour) << "row " << row;
    }
    EXPECT_EQ(s.host.video.at(2, 3, 64), besideTop);
    EXPECT_EQ(s.host.video.at(2, 22, 65), below);
  }
}

// ---------------------------------------------------------------------------------------
// Utilities (Ctrl-keys) box

constexpr int utilWidth = 19;
// 19 columns by 14 rows at two bytes a cell make the 532 bytes that the image test counts on.
constexpr int utilHeight = 14;

TEST(CtrlKeysBox, ImageHoldsFrameTitleAndLines) {
  // More room than the box takes, so that a write past its end shows up in the last check.
  CellImage image = makeCellImage(700);
  buildCtrlKeysBox(image);

  expectFrame(image, utilWidth, utilHeight, attr(15, 1), 3, 13);
  expectText(image, utilWidth, 0, 3, "< Utilities >", attr(15, 4));
  // Lines are 17 characters long and fill the whole inside of the box, columns 1 to 17, blanks
  // included.
  expectText(image, utilWidth, 1, 1, "    Ctrl-Keys    ", attr(15, 1));
  expectText(image, utilWidth, 2, 1, " A= Farwire      ", attr(15, 1));
  expectText(image, utilWidth, 10, 1, " O= Operating    ", attr(15, 1));
  expectText(image, utilWidth, 11, 1, "     Parameters  ", attr(15, 1));
  expectText(image, utilWidth, 12, 1, " R= aReacodes    ", attr(15, 1));
  // The box needs 532 bytes; the rest of a larger image stays as it was.
  EXPECT_EQ(image.substr(532), std::string(700 - 532, ' '));
}

// Records the visible page when the program first waits for a key, then hands on the keys.
class SnapshotOnWait : public KeySource {
 public:
  // Both arguments are kept by reference and have to outlive this object.
  SnapshotOnWait(KeySource& keys, const VideoMemory& video) : keys_(keys), video_(video) {}
  bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) override {
    // Only the first wait is recorded, so later ones cannot replace the picture. If no wait ever
    // happens the snapshot stays empty, which the test asserts against.
    if (!snapshot) snapshot = video_.visible();
    return keys_.fetch(keyboard, clock, waitSeconds);
  }
  std::optional<Page> snapshot;

 private:
  KeySource& keys_;
  const VideoMemory& video_;
};

TEST(CtrlKeysBox, ShowsTheBoxAndRestoresTheScreenAndHandsBackTheKey) {
  // A control key, Escape, an Alt key and a function key: each must close the box and come back
  // unchanged.
  const Key closingKeys[] = {keys::ctrl('c'), keys::esc, keys::alt('d'), keys::function(12)};
  CellImage box = makeCellImage(700);
  buildCtrlKeysBox(box);

  for (Key closing : closingKeys) {
    SCOPED_TRACE("closing key " + std::to_string(closing.code()));
    Session s;
    s.host.video.setPages(2, 2);
    fillPattern(s.host.video, 2);
    const Page before = s.host.video.page(2);
    // Turned on beforehand so that finding the cursor hidden afterwards proves the box did it.
    s.host.video.showCursor(true);
    SnapshotOnWait watcher(s.script, s.host.video);
    // The watcher stands between the host and the script. It passes every fetch on, so the
    // scripted key still arrives.
    s.host.keySource = &watcher;
    s.script.key(closing);

    const Key got = showCtrlKeysBox(s.host);

    EXPECT_EQ(got, closing);
    EXPECT_TRUE(s.host.video.page(2) == before);
    EXPECT_FALSE(s.host.video.cursor().visible);
    EXPECT_FALSE(s.host.keyboard.keyWaiting());

    ASSERT_TRUE(watcher.snapshot.has_value());
    const Page& shown = *watcher.snapshot;
    for (int r = 1; r <= screenRows; ++r) {
      for (int c = 1; c <= screenCols; ++c) {
        const Cell& seen = shown[static_cast<std::size_t>((r - 1) * screenCols + (c - 1))];
        // The box covers rows 8 to 21 and columns 44 to 62, which is 14 by 19. Subtracting 8 and
        // 44 turns a screen place into an image place; everything outside must equal the page as
        // it was before.
        if (r >= 8 && r <= 21 && c >= 44 && c <= 62) {
          const ImageCell want = cellOf(box, utilWidth, r - 8, c - 44);
          ASSERT_EQ(seen, (Cell{want.ch, want.attr})) << "row " << r << " col " << c;
        } else {
          ASSERT_EQ(seen, before[static_cast<std::size_t>((r - 1) * screenCols + (c - 1))])
              << "row " << r << " col " << c;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Terminal boxes

constexpr int termWidth = 24;

TEST(TerminalBoxes, FramesAndTitlesFillImagesOfTheirExactSize) {
  struct Case {
    const char* name;
    void (*build)(CellImage&);
    std::size_t bytes;
    int height;
    std::uint8_t frameColour;
    std::string title;
    int titleCell;
    std::uint8_t titleColour;
  };
  const Case cases[] = {
      {"help", buildTerminalHelpBox, 960, 20, attr(13, 1), "<  Help  >", 7, attr(15, 1)},
      {"macros", buildMacrosBox, 720, 15, attr(9, 1), "<  Macros  >", 6, attr(14, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checks the table itself before the builders run: 24 * 20 * 2 = 960 and 24 * 15 * 2 = 720.
    ASSERT_EQ(static_cast<std::size_t>(termWidth * c.height * 2), c.bytes);
    CellImage image = makeCellImage(c.bytes);
    c.build(image);
    expectFrame(image, termWidth, c.height, c.frameColour, c.titleCell, c.title.size());
    expectText(image, termWidth, 0, c.titleCell, c.title, c.titleColour);
  }
}

TEST(TerminalBoxes, HelpBoxLines) {
  CellImage image = makeCellImage(960);
  buildTerminalHelpBox(image);
  // Every line as the screen has always had it, blank separator included; the hang-up and the
  // ANSI switch stand in key order among the Alt keys.
  const char* lines[] = {
      " ESC = End Call       ", " PgUp= Begin Upload   ", " PgDn= Begin Download ",
      "                      ", " Alt-                 ", " A = AT Commands      ",
      " C = Capture Screen   ", " D = Dial Number      ", " E = Exit To DOS      ",
      " G = Hang Up          ", " H = Help             ", " L = Log On/Off       ",
      " M = Macros           ", " P = Print On/Off     ", " R = Redisplay Screen ",
      " S = Set Echo On/Off  ", " T = ANSI On/Off      ", " X = Exit to Wrenfold ",
  };
  // The first string belongs to row 1, since row 0 is the frame with the title. Each is 22
  // characters long and reaches from edge to edge.
  for (int row = 1; row <= 18; ++row)
    expectText(image, termWidth, row, 1, lines[row - 1], attr(15, 1));
}

TEST(TerminalBoxes, MacrosBoxRowsLeaveTheLastColumnInTheFrameColour) {
  CellImage image = makeCellImage(720);
  buildMacrosBox(image);
  // A name of 5 characters and 16 blanks fill columns 1 to 21, which leaves column 22, the last
  // inside the frame, to the loop below.
  const std::string blank(16, ' ');
  const std::pair<int, std::string> names[] = {
      {1, "  F1."}, {2, "  F2."}, {9, "  F9."}, {10, " F10."}, {11, " F11."}, {12, " F12."}};
  for (const auto& [row, name] : names)
    expectText(image, termWidth, row, 1, name + blank, attr(15, 1));
  for (int row = 1; row <= 12; ++row) {
    const ImageCell last = cellOf(image, termWidth, row, 22);
    EXPECT_EQ(last.ch, ' ') << "row " << row;
    EXPECT_EQ(last.attr, attr(9, 1)) << "row " << row;
  }
  // This line, unlike the rows above it, is 22 characters long and does cover column 22.
  expectText(image, termWidth, 13, 1, "Select:   Enter = Exit", attr(0, 3));
}

// ---------------------------------------------------------------------------------------
// Modem notices

class ModemNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start from the main screen's pages with something on page 0 to be cleared away.
    fillPattern(s.host.video, 0);
    s.host.video.setPages(2, 2);
  }
  void expectFrameOnPage0() {
    // SetUp selected page 2 for both, so page 0 here shows that the notice switched to it.
    EXPECT_EQ(s.host.video.drawingPage(), 0);
    EXPECT_EQ(s.host.video.visiblePage(), 0);
    EXPECT_EQ(s.row(7, 20, 20) + s.row(7, 58, 58), "\xC9\xBB");
    EXPECT_EQ(s.row(19, 20, 20) + s.row(19, 58, 58), "\xC8\xBC");
    // The frame spans columns 20 to 58, which leaves 37 places between its corners.
    EXPECT_EQ(s.row(7, 21, 57), std::string(37, '\xCD'));
    for (int r = 1; r <= screenRows; ++r) {
      for (int c = 1; c <= screenCols; ++c) {
        // The colour must be the same over the whole page, but only cells outside the frame have
        // to be blank. What stands inside is left to each test.
        EXPECT_EQ(s.attr(r, c), attr(11, 1)) << "row " << r << " col " << c;
        if (r < 7 || r > 19 || c < 20 || c > 58) {
          EXPECT_EQ(s.row(r, c, c), " ") << "row " << r << " col " << c;
        }
      }
    }
  }
  Session s;
};

TEST_F(ModemNoticeTest, NoticesShowTheirTextAndWaitForAKey) {
  struct Case {
    int kind;
    std::string first;
    std::string last;
  };
  const Case cases[] = {
      {1, "Wrenfold was not successful opening", "please call the author for help."},
      {2, "Your modem did not respond when the", "call the author for assistance."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    // The fixture has run this once already. Running it again puts the pattern back on page 0 and
    // returns to page 2, so the second case does not start from the first one's screen.
    SetUp();
    // The notice should sit through three idle seconds and end at Enter. The 'y' is there to show
    // whether it takes one key too many.
    s.script.idle(3).key(keys::enter).key(Key::character('y'));
    // Read anew for each case, because both share one Session and its clock runs on.
    const double start = s.host.clock.timeOfDay();
    int kind = c.kind;

    showModemNotice(s.host, kind);

    EXPECT_EQ(kind, c.kind);
    expectFrameOnPage0();
    EXPECT_EQ(s.row(8, 22, 21 + static_cast<int>(c.first.size())), c.first);
    EXPECT_EQ(s.row(16, 22, 21 + static_cast<int>(c.last.size())), c.last);
    // Columns 22 to 57 are 36 places, so this is whatever the last line leaves free up to the
    // frame.
    EXPECT_EQ(s.row(16, 22 + static_cast<int>(c.last.size()), 57),
              std::string(36 - c.last.size(), ' '));
    EXPECT_EQ(s.row(17, 21, 57), std::string(37, ' '));
    EXPECT_EQ(s.row(18, 26, 52), " PRESS ANY KEY TO CONTINUE ");
    // It waited through the idle time and took exactly the one key.
    EXPECT_GE(s.host.clock.timeOfDay() - start, 3.0);
    EXPECT_FALSE(s.host.keyboard.keyWaiting());
    EXPECT_EQ(s.host.waitKey(), Key::character('y'));
  }
}

TEST_F(ModemNoticeTest, DoubleSpacesAndHyphenationAreKept) {
  // One Enter for each of the two notices shown below.
  s.script.key(keys::enter).key(keys::enter);
  int kind = 1;
  showModemNotice(s.host, kind);
  // Full lines are 35 characters wide, columns 22 to 56, and reach that width by doubled blanks or
  // a split word. The exact spacing is therefore part of what is expected.
  EXPECT_EQ(s.row(9, 22, 56), "a communication channel  with  your");
  EXPECT_EQ(s.row(13, 22, 56), "case,  turn  it on and re-run Wren-");
  EXPECT_EQ(s.row(14, 22, 56), "fold so the port can be opened pro-");
  kind = 2;
  showModemNotice(s.host, kind);
  EXPECT_EQ(s.row(12, 22, 56), "is used to select  the proper port.");
  EXPECT_EQ(s.row(15, 22, 56), "fold.  If there is still a problem,");
}

TEST_F(ModemNoticeTest, OtherKindsShowAnEmptyFrameAndBecomeZero) {
  // Values below, between and beyond the valid kinds 1 and 2 are tried; kind is passed by
  // reference, and the caller must find 0 in it afterwards.
  for (int start : {0, 3, 7, -1}) {
    SCOPED_TRACE("kind " + std::to_string(start));
    SetUp();
    s.script.key(Key::character('x'));
    int kind = start;

    showModemNotice(s.host, kind);

    EXPECT_EQ(kind, 0);
    expectFrameOnPage0();
    for (int r = 8; r <= 18; ++r) EXPECT_EQ(s.row(r, 21, 57), std::string(37, ' ')) << r;
    // Even an empty notice waits for its key and uses it up.
    EXPECT_FALSE(s.host.keyboard.keyWaiting());
    EXPECT_TRUE(s.script.empty());
  }
}

TEST_F(ModemNoticeTest, NoKeyMeansNoReturn) {
  int kind = 1;
  // With no key scripted, the Session ends the wait by throwing instead of hanging, which proves
  // that the notice was still waiting.
  EXPECT_THROW(showModemNotice(s.host, kind), test::ScriptEnded);
}

}  // namespace
}  // namespace wren
