/*
 * Renders pages, feeds the bytes to an emulated terminal and compares what that terminal then
 * shows with the page, so that most checks judge the picture and not its encoding. Exact bytes or
 * byte counts are checked where economy matters. Rig holds the renderer's model next to the
 * emulated screen; both must follow the same stream, so a frame is rendered and fed in one step
 * before expectShows looks at it. The random generators have fixed seeds, so a failure repeats in
 * the same build.
 */
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/vt_screen.h"

namespace wren {
namespace {

using test::VtColour;
using test::VtScreen;

// The ANSI colour that shows each PC colour: the PC counts blue, green, red from bit 0, ANSI
// counts red, green, blue, and brown is ANSI's yellow.
constexpr int ansiBlack = 0, ansiRed = 1, ansiGreen = 2, ansiYellow = 3, ansiBlue = 4,
              ansiMagenta = 5, ansiCyan = 6, ansiWhite = 7;
// The table amounts to swapping bits 0 and 2: PC 3 (binary 011, cyan) becomes ANSI 6 (110), and PC
// 6 (110, brown) becomes ANSI 3 (011).
constexpr int ansiOfPc[8] = {ansiBlack, ansiBlue,    ansiGreen,  ansiCyan,
                             ansiRed,   ansiMagenta, ansiYellow, ansiWhite};
// Indexed by the full four-bit PC colour. Entry 6 has its green halved, which makes it brown and
// not dark yellow.
constexpr std::uint32_t vgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Takes a PC colour from 0 to 15. Bit 3 means bright in both orders, so it passes through while
// the low three bits are mapped: 12 gives 8 + 1 = 9, bright red, or 0xFF5555 in true colour.
VtColour shownColour(int pc, bool trueColour) {
  if (trueColour) return VtColour::direct(vgaPalette[pc]);
  return VtColour::ansi((pc & 8) + ansiOfPc[pc & 7]);
}

// Row and col count from 1 without a range check: (2, 1) is index 80.
Cell& cellAt(Page& page, int row, int col) {
  return page[static_cast<std::size_t>((row - 1) * screenCols + (col - 1))];
}

// The first few places where the terminal shows something other than the page (and blank
// terminal beyond it); empty when it shows the page.
std::string mismatches(const VtScreen& vt, const Page& page, bool trueColour) {
  std::string out;
  int found = 0;
  // Stops after five differences, since one misplaced sequence can upset a whole screen and flood
  // the message.
  for (int row = 1; row <= vt.rows() && found < 5; ++row) {
    for (int col = 1; col <= vt.cols() && found < 5; ++col) {
      const test::VtCell& got = vt.at(row, col);
      // Outside the page this stays a space in the terminal's default colours, which is a
      // different value from ANSI white on black.
      test::VtCell want;
      if (row <= screenRows && col <= screenCols) {
        const Cell c = page[static_cast<std::size_t>((row - 1) * screenCols + (col - 1))];
        want.ch = cp437ToUnicode(c.ch);
        // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
        // blink in bit 7. So 0x9C is foreground 12 on background 1, blinking, and a background is
        // never a bright colour.
        want.fg = shownColour(c.attr & 15, trueColour);
        want.bg = shownColour((c.attr >> 4) & 7, trueColour);
        want.blink = (c.attr & 0x80) != 0;
      }
      // Colours are compared with their kind, but the message prints only their values. When both
      // numbers look the same, one side is the default colour and the other an indexed or direct
      // one.
      if (got.ch != want.ch || !(got.fg == want.fg) || !(got.bg == want.bg) ||
          got.blink != want.blink) {
        ++found;
        out += "(" + std::to_string(row) + "," + std::to_string(col) + ") char " +
               std::to_string(got.ch) + " wanted " + std::to_string(want.ch) + "; fg " +
               std::to_string(got.fg.value) + " wanted " + std::to_string(want.fg.value) +
               "; bg " + std::to_string(got.bg.value) + " wanted " +
               std::to_string(want.bg.value) + "; blink " + std::to_string(got.blink) + "\n";
      }
    }
  }
  return out;
}

// Every byte value can turn up as character and as attribute, control codes and blink included.
// The braces evaluate left to right, so the character is drawn before its attribute.
Page randomPage(std::mt19937& rng) {
  Page page;
  std::uniform_int_distribution<int> byte(0, 255);
  for (Cell& c : page) c = Cell{static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng))};
  return page;
}

// Moves rows top..bottom up by `shift` (down when negative) and fills the rows left behind.
void scrollRows(Page& page, int top, int bottom, int shift, std::mt19937& rng) {
  // The copy is needed for downward moves: row r then takes its text from a row above it, which
  // this loop has already overwritten in the page.
  const Page before = page;
  std::uniform_int_distribution<int> byte(0, 255);
  for (int r = top; r <= bottom; ++r) {
    // With rows 3..22 and shift -1, row 3 would come from row 2, outside the region, so it gets
    // new random text; row 4 gets the old row 3. A shift larger than the region refills all of it.
    const int from = r + shift;
    for (int c = 1; c <= screenCols; ++c)
      cellAt(page, r, c) = from >= top && from <= bottom
                               ? before[static_cast<std::size_t>((from - 1) * screenCols + c - 1)]
                               : Cell{static_cast<std::uint8_t>(byte(rng)), 0x1F};
  }
}

// A renderer and the terminal it drives, kept in step frame after frame.
struct Rig {
  // The screen and the options must agree on the size, because the renderer learns it from the
  // options alone.
  explicit Rig(int rows = screenRows, int cols = screenCols, bool trueColour = false)
      : vt(rows, cols) {
    options.rows = rows;
    options.cols = cols;
    options.trueColour = trueColour;
  }
  // The returned reference is to `last`, which the next call overwrites; copy it to keep the bytes
  // of an earlier frame.
  const std::string& frame(const Page& page, const Cursor& cursor) {
    // This also updates the model to what the terminal will show, so dropping these bytes would
    // leave later frames built on a false picture.
    last = renderFrame(model, page, cursor, options);
    vt.feed(last);
    return last;
  }
  // Checks the state after the latest frame. The cursor's place counts only while it is visible,
  // as a hidden one may rest wherever drawing ended.
  void expectShows(const Page& page, const Cursor& cursor) {
    EXPECT_EQ(mismatches(vt, page, options.trueColour), "");
    // The streamed front() is evaluated only when the check fails, so an empty list is never read.
    EXPECT_TRUE(vt.problems.empty()) << vt.problems.front();
    EXPECT_EQ(vt.scrolls, 0);
    EXPECT_EQ(vt.cursorVisible, cursor.visible);
    if (cursor.visible) {
      EXPECT_EQ(vt.cursorRow, cursor.row);
      EXPECT_EQ(vt.cursorCol, cursor.col);
    }
  }

  TerminalModel model;
  RenderOptions options;
  VtScreen vt;
  std::string last;
};

TEST(Renderer, FullRedrawShowsThePageOverWhateverWasThere) {
  struct Case {
    int rows, cols;
    bool trueColour;
  };
  for (Case c : {Case{25, 80, false}, Case{25, 80, true}, Case{43, 132, false}, Case{26, 81, true}}) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) +
                 (c.trueColour ? " true colour" : ""));
    std::mt19937 rng(7);
    Rig rig(c.rows, c.cols, c.trueColour);
    // Another program left text, colours, a scrolling region and bold behind.
    rig.vt.feed("\x1b[5;10r\x1b[31;44mleft over\r\nby a shell\x1b[H");
    // From here on, only what the renderer itself sends can be reported.
    rig.vt.problems.clear();
    Page page = randomPage(rng);
    Cursor cursor{12, 40, true, 6, 7};
    rig.frame(page, cursor);
    rig.expectShows(page, cursor);
    // A finished full draw marks the model as known, which lets the next frame send differences
    // only.
    EXPECT_TRUE(rig.model.known);
  }
}

TEST(Renderer, RandomEditsKeepTheTerminalInStep) {
  for (bool trueColour : {false, true}) {
    SCOPED_TRACE(trueColour ? "true colour" : "16 colours");
    std::mt19937 rng(trueColour ? 11 : 12);
    Rig rig(25, 80, trueColour);
    Page page = randomPage(rng);
    // A kind of 4 falls to the default branch and replaces the whole page, so gradual edits and
    // complete changes follow each other in random order.
    std::uniform_int_distribution<int> row(1, 25), col(1, 80), byte(0, 255), kind(0, 4);
    for (int frame = 0; frame < 300; ++frame) {
      switch (kind(rng)) {
        case 0:  // one cell
          cellAt(page, row(rng), col(rng)) = Cell{static_cast<std::uint8_t>(byte(rng)),
                                                  static_cast<std::uint8_t>(byte(rng))};
          break;
        case 1: {  // a text run in one colour, as printing does
          int r = row(rng), c = col(rng), len = col(rng);
          auto attr = static_cast<std::uint8_t>(byte(rng));
          // The run is cut off at column 80 and does not continue on the next row.
          for (int i = 0; i < len && c + i <= 80; ++i)
            cellAt(page, r, c + i) = Cell{static_cast<std::uint8_t>(byte(rng)), attr};
          break;
        }
        case 2: {  // some rows scrolled up or down, new text in the rows left behind
          int top = row(rng), bottom = row(rng);
          if (top > bottom) std::swap(top, bottom);
          // Between one and three rows. The sign is drawn separately, and the region may be
          // smaller than the shift, in which case nothing survives to be moved.
          const int k = 1 + byte(rng) % 3;
          scrollRows(page, top, bottom, byte(rng) % 2 ? k : -k, rng);
          break;
        }
        case 3:  // scattered cells keeping their colours
          for (int i = 0; i < 20; ++i) cellAt(page, row(rng), col(rng)).ch = static_cast<std::uint8_t>(byte(rng));
          break;
        default:  // a new screen
          page = randomPage(rng);
      }
      // The cursor is hidden in about a third of the frames, and its start line runs from 0 to 7
      // with the stop line fixed at 7, so its shape changes along with the page.
      Cursor cursor{row(rng), col(rng), byte(rng) % 3 != 0, byte(rng) % 8, 7};
      rig.frame(page, cursor);
      rig.expectShows(page, cursor);
      // Once the terminal is out of step, later frames would mostly report the same damage again.
      if (HasFailure()) return;
    }
  }
}

TEST(Renderer, NothingChangedWritesNothing) {
  for (bool visible : {false, true}) {
    std::mt19937 rng(3);
    Rig rig;
    Page page = randomPage(rng);
    // Both visibilities are tried because a visible cursor also has a position and shape that must
    // not be sent again.
    Cursor cursor{25, 80, visible, 0, 7};
    rig.frame(page, cursor);
    EXPECT_EQ(rig.frame(page, cursor), "");
  }
}

TEST(Renderer, OneChangedCellCostsFewBytes) {
  struct Case {
    int row, col;
    Cell cell;
    Cursor cursor;
  };
  const Case cases[] = {
      {1, 1, {'A', 0x07}, {23, 52, true, 6, 7}},
      {12, 40, {201, 0x9C}, {23, 52, true, 6, 7}},  // box corner, blinking light red on blue
      {25, 80, {219, 0xF0}, {1, 1, true, 0, 7}},
      {13, 67, {0x03, 0x4E}, {13, 66, false, 6, 7}},
      {24, 2, {0xB3, 0x1F}, {2, 79, true, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    std::mt19937 rng(5);
    Rig rig;
    Page page = randomPage(rng);
    // One attribute everywhere means the colour in force before the change is known, so the byte
    // count depends only on the case. Each case uses another attribute, so something must be sent
    // even if the random character already matches.
    for (Cell& cell : page) cell.attr = 0x17;
    rig.frame(page, c.cursor);
    cellAt(page, c.row, c.col) = c.cell;
    const std::string bytes = rig.frame(page, c.cursor);
    // For the second case, an absolute move (8 bytes), blink and light red (7), the box corner in
    // UTF-8 (3) and an absolute move back (8) make 26.
    EXPECT_LE(bytes.size(), 32u);
    EXPECT_FALSE(bytes.empty());
    rig.expectShows(page, c.cursor);
  }
}

TEST(Renderer, BottomRightCellNeverScrolls) {
  for (bool honoursAutoWrapMode : {true, false}) {
    Rig rig;
    // When this is false the emulator leaves a wrap pending after column 80 even with auto-wrap
    // switched off, so another character printed there would scroll the screen.
    rig.vt.honourAutoWrapMode = honoursAutoWrapMode;
    Page page;
    // Rows begin with A to Y, so that an unwanted scroll shows as displaced letters.
    for (int r = 1; r <= 25; ++r) cellAt(page, r, 1).ch = static_cast<std::uint8_t>('A' + r - 1);
    Cursor hidden;
    rig.frame(page, hidden);
    // Repeating the change makes the renderer draw the corner again from wherever the previous
    // frame left the cursor, including the corner itself.
    for (std::uint8_t ch : {'x', 'y', 'z'}) {
      cellAt(page, 25, 80).ch = ch;
      cellAt(page, 25, 79).ch = ch;
      rig.frame(page, hidden);
      rig.frame(page, Cursor{25, 80, true, 6, 7});
    }
    rig.expectShows(page, Cursor{25, 80, true, 6, 7});
  }
}

TEST(Renderer, ColoursFollowThePcPalette) {
  for (bool trueColour : {false, true}) {
    Rig rig(25, 80, trueColour);
    Page page;
    // The 256 attributes fill rows 1 to 3 and the first 16 cells of row 4, covering every pair of
    // foreground and background with and without blink.
    for (int a = 0; a < 256; ++a) page[static_cast<std::size_t>(a)] = Cell{'#', static_cast<std::uint8_t>(a)};
    rig.frame(page, Cursor{});
    rig.expectShows(page, Cursor{});
  }
  // The exact sequences for a few attributes, each from the plain rendition.
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  // 0x1E is colour 14 on 1: bright yellow is 90 + 3 and blue is 40 + 4. 0x61 shows the swapped
  // order, PC blue 1 as 34 and brown 6 as 43. 0xCF has the blink bit set, so 5 comes first.
  for (Case c : {Case{0x1E, "\x1b[93;44m"}, Case{0x07, "\x1b[37;40m"}, Case{0x61, "\x1b[34;43m"},
                 Case{0xCF, "\x1b[5;97;41m"}, Case{0x08, "\x1b[90;40m"}}) {
    Rig rig;
    Page page;
    for (Cell& cell : page) cell.attr = c.attr;
    EXPECT_NE(rig.frame(page, Cursor{}).find(c.sgr), std::string::npos) << int(c.attr);
  }
}

TEST(Renderer, BlinkIsSgr5AndOnlyChangesAreSent) {
  Rig rig;
  Page page;
  rig.frame(page, Cursor{});
  cellAt(page, 5, 5) = Cell{'B', 0x87};
  cellAt(page, 5, 6) = Cell{'C', 0x07};
  // 0x87 is 0x07 with the blink bit, so no colour is sent. Printing B moves the cursor to column
  // 6, so C needs no move of its own.
  EXPECT_EQ(rig.frame(page, Cursor{}), "\x1b[5;5H\x1b[5mB\x1b[25mC");
  rig.expectShows(page, Cursor{});
}

TEST(Renderer, LineDrawingAndControlCodesShowAsGlyphs) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  // The glyphs are written out because expectShows takes its expected characters from
  // cp437ToUnicode and would not notice a wrong entry in that table.
  const Case cases[] = {{201, U'╔'}, {205, U'═'}, {187, U'╗'}, {186, U'║'}, {200, U'╚'},
                        {188, U'╝'}, {196, U'─'}, {179, U'│'}, {218, U'┌'}, {217, U'┘'},
                        {197, U'┼'}, {176, U'░'}, {219, U'█'}, {1, U'☺'},   {7, U'•'},
                        {8, U'◘'},   {10, U'◙'},  {13, U'♪'},  {27, U'←'},  {127, U'⌂'},
                        {0, U' '},   {255, U'\u00A0'}};
  Rig rig;
  Page page;
  int i = 0;
  // These 22 cells stay within row 1. The block that starts at index 400 runs from row 6, column 1
  // to row 9, column 16, so the two do not overlap.
  for (const Case& c : cases) page[static_cast<std::size_t>(i++)].ch = c.code;
  // Every byte value somewhere on the page, control codes included.
  for (int b = 0; b < 256; ++b) page[static_cast<std::size_t>(400 + b)].ch = static_cast<std::uint8_t>(b);
  const std::string bytes = rig.frame(page, Cursor{});
  rig.expectShows(page, Cursor{});
  i = 0;
  // The index goes up before use because at() counts columns from 1, while the page index began at
  // 0.
  for (const Case& c : cases) EXPECT_EQ(rig.vt.at(1, ++i).ch, c.glyph) << int(c.code);
  // Escape starts the renderer's own sequences; CR, LF and BS only move the cursor.
  for (unsigned char b : bytes)
    EXPECT_TRUE(b >= 0x20 ? b != 0x7F : b == 0x1B || b == '\r' || b == '\n' || b == '\b') << int(b);
}

TEST(Renderer, CursorShapeFollowsItsScanLines) {
  struct Case {
    int start, stop;
    int decscusr;  // 4 underline, 6 bar, 2 block
    int console;   // 2 underline, 3 lower third, 6 block
  };
  // A single scan line gives an underline wherever it lies, two or three lines the middle shape,
  // and five or more a block. A start below the stop, as in 7 to 0, also gives a block.
  const Case cases[] = {{7, 7, 4, 2}, {0, 0, 4, 2}, {6, 7, 6, 3}, {5, 7, 6, 3},
                        {0, 7, 2, 6}, {1, 7, 2, 6}, {3, 7, 2, 6}, {7, 0, 2, 6}};
  for (const Case& c : cases) {
    for (bool linuxConsole : {false, true}) {
      SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.stop));
      Rig rig;
      rig.options.linuxConsole = linuxConsole;
      Page page;
      Cursor cursor{3, 4, true, c.start, c.stop};
      rig.frame(page, cursor);
      // The two kinds of terminal take the shape through different sequences, which the emulator
      // keeps in separate fields; only the one that applies is checked.
      EXPECT_EQ(linuxConsole ? rig.vt.consoleCursor : rig.vt.cursorStyle,
                linuxConsole ? c.console : c.decscusr);
      rig.expectShows(page, cursor);
    }
  }
}

// Each step changes one property and relies on the state left by the step before, so the steps
// cannot be reordered.
TEST(Renderer, CursorChangesAreSentOnlyWhenTheyChange) {
  Rig rig;
  Page page;
  Cursor cursor{10, 10, true, 6, 7};
  rig.frame(page, cursor);
  cursor.visible = false;
  EXPECT_EQ(rig.frame(page, cursor), "\x1b[?25l");
  cursor.visible = true;
  EXPECT_EQ(rig.frame(page, cursor), "\x1b[?25h");
  cursor.startLine = 0;
  EXPECT_EQ(rig.frame(page, cursor), "\x1b[2 q");
  cursor.col = 12;
  EXPECT_EQ(rig.frame(page, cursor), "\x1b[2C");
  // A hidden cursor is not moved about.
  cursor.visible = false;
  // Hiding the cursor needs a frame of its own, so that the next one differs in position alone.
  rig.frame(page, cursor);
  cursor.row = 20;
  EXPECT_EQ(rig.frame(page, cursor), "");
}

TEST(Renderer, SmallTerminalGetsANoticeUntilItIsLargeEnough) {
  struct Case {
    int rows, cols;
  };
  for (Case c : {Case{25, 79}, Case{24, 80}, Case{10, 40}, Case{3, 20}}) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    Rig rig(c.rows, c.cols);
    Page page;
    cellAt(page, 1, 1).ch = 'Q';
    // A copy and not a reference, since later frames on this rig overwrite the bytes that the
    // larger terminal is fed below.
    const std::string noticeBytes = rig.frame(page, Cursor{1, 1, true, 6, 7});
    // The notice is not the page, so the model must not claim that the page is on the screen.
    EXPECT_FALSE(rig.model.known);
    EXPECT_TRUE(rig.vt.problems.empty());
    EXPECT_EQ(rig.vt.scrolls, 0);
    EXPECT_FALSE(rig.vt.cursorVisible);
    std::string shown;
    for (int r = 1; r <= c.rows; ++r) {
      std::string line = rig.vt.rowText(r);
      if (line.empty()) continue;
      // Rows are joined with a space to undo line breaks between words, at which rowText has
      // dropped the trailing blanks.
      shown += (shown.empty() ? "" : " ") + line;
    }
    const std::string notice = "Wrenfold needs a terminal of at least 80 x 25; this one is " +
                               std::to_string(c.cols) + " x " + std::to_string(c.rows) + ".";
    // At 20 x 3 the notice has 66 characters but the screen only 60 cells, so just a beginning of
    // the text is required there.
    if (c.rows * c.cols >= 80)
      EXPECT_EQ(shown, notice);
    else
      EXPECT_EQ(notice.rfind(shown, 0), 0u) << shown;  // as much as fits
    // Shown once, not again with every flush.
    EXPECT_EQ(rig.frame(page, Cursor{1, 1, true, 6, 7}), "");

    Rig large(30, 100);
    // The larger rig takes over the model and the notice's bytes, as if the same terminal had been
    // enlarged. Any notice text left outside the page would count as a mismatch.
    large.model = rig.model;
    large.vt.feed(noticeBytes);
    large.frame(page, Cursor{1, 1, true, 6, 7});
    large.expectShows(page, Cursor{1, 1, true, 6, 7});
  }
}

TEST(Renderer, ScrolledTextIsMovedNotSentAgain) {
  struct Case {
    int top, bottom, shift;
  };
  for (Case c : {Case{1, 24, 1}, Case{1, 25, 1}, Case{3, 22, -1}, Case{2, 24, 3}, Case{5, 24, -2}}) {
    SCOPED_TRACE(std::to_string(c.top) + ".." + std::to_string(c.bottom) + " by " +
                 std::to_string(c.shift));
    std::mt19937 rng(17);
    Rig rig;
    // Random rows hardly ever resemble each other, so the real shift is the only one that matches.
    Page page = randomPage(rng);
    const Cursor cursor{25, 1, true, 6, 7};
    rig.frame(page, cursor);
    scrollRows(page, c.top, c.bottom, c.shift, rng);
    cellAt(page, 25, 70).ch = '9';  // the status line's clock ticks meanwhile
    // For a shift of 1 the limit is 3 * 80 + 80 = 320 bytes, allowing three UTF-8 bytes for each
    // new character; the 24 rows of the region hold 1920 cells.
    const std::size_t bytes = rig.frame(page, cursor).size();
    // The new rows of one colour, the clock, and the scroll itself; far from the whole
    // region again.
    EXPECT_LT(bytes, static_cast<std::size_t>(std::abs(c.shift) * 3 * screenCols + 80));
    rig.expectShows(page, cursor);
  }
}

TEST(Renderer, NewSizeOrForgottenStateRedrawsEverything) {
  std::mt19937 rng(9);
  Rig rig;
  Page page = randomPage(rng);
  rig.frame(page, Cursor{});
  rig.model.forget();
  // The scribble makes a stale model visible: a renderer that still trusted it would leave this
  // text standing.
  rig.vt.feed("\x1b[Hscribbled over");
  EXPECT_NE(rig.frame(page, Cursor{}).find("\x1b[2J"), std::string::npos);
  rig.expectShows(page, Cursor{});

  // The terminal grew: the renderer notices from the options alone.
  Rig grown(30, 90);
  grown.model = rig.model;
  // A new VtScreen starts with a visible cursor. Hiding it brings the screen in line with the
  // copied model, under which no such sequence may be sent again.
  grown.vt.feed("\x1b[?25l");
  grown.frame(page, Cursor{});
  grown.expectShows(page, Cursor{});
}

TEST(CursorMoves, EveryMoveArrivesAndIsNoLongerThanAnAbsoluteOne) {
  std::mt19937 rng(21);
  std::uniform_int_distribution<int> row(1, 25), col(1, 80);
  for (int i = 0; i < 5000; ++i) {
    const int fromRow = row(rng), fromCol = col(rng), toRow = row(rng), toCol = col(rng);
    // Sometimes the column (after the last column) or everything is unknown.
    const int knownRow = i % 7 == 0 ? 0 : fromRow;
    const int knownCol = i % 5 == 0 ? 0 : fromCol;
    VtScreen vt(25, 80);
    vt.cursorRow = fromRow;
    vt.cursorCol = fromCol;
    std::string move;
    appendCursorMove(move, knownRow, knownCol, toRow, toCol);
    vt.feed(move);
    ASSERT_EQ(vt.cursorRow, toRow) << fromRow << "," << fromCol << " -> " << toRow << "," << toCol;
    ASSERT_EQ(vt.cursorCol, toCol) << fromRow << "," << fromCol << " -> " << toRow << "," << toCol;
    ASSERT_EQ(vt.scrolls, 0);
    // The longest absolute move here is 8 bytes, for row 25, column 80; stepping one column right
    // takes 3.
    const std::string absolute = "\x1b[" + std::to_string(toRow) + ";" + std::to_string(toCol) + "H";
    ASSERT_LE(move.size(), absolute.size());
  }
}

}  // namespace
}  // namespace wren
