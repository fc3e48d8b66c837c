/*
 * Carries out terminal operations on the cells and cursor of a VideoMemory, which AnsiParser calls
 * as it reads sequences. Glyphs and blanks are written straight into the row's cells with
 * attribute_, while line scrolling goes through video_.scroll with the same attribute. The cursor
 * position is not stored here: it is read back through row() and col() and changed through
 * place(). The state kept between calls is the pending wrap, the rendition flags, the tab stops,
 * the saved cursor and the last glyph. Relative moves and edits within a line settle a pending
 * wrap first, so they must call settleWrap() before reading row() or col().
 */
#include "platform/terminal/ansi_screen.h"

#include <algorithm>

namespace wren {

namespace {

// ANSI numbers colours red, green, blue as bits 0, 1, 2; the PC blue, green, red.
constexpr int pcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Stops fall at columns 9, 17, 25 and so on to 73. The array has one slot more than there are
// columns so that the 1-based column is the index; slot 0 stays unused.
std::array<bool, screenCols + 1> AnsiScreen::defaultTabs() {
  std::array<bool, screenCols + 1> stops{};
  for (int c = 9; c <= screenCols; c += 8) stops[static_cast<std::size_t>(c)] = true;
  return stops;
}

// Compares with the raw cursor, not with row(), which is capped at 24: a cursor left on row 25
// therefore differs and is really moved.
void AnsiScreen::place(int row, int col) {
  const Cursor& at = video_.cursor();
  if (at.row != row || at.col != col) video_.locate(row, col);
}

// Checking the position as well as wrapRow_ makes a stale mark harmless when something else has
// moved the cursor since the glyph was printed.
bool AnsiScreen::wrapPending() const {
  return wrapRow_ != 0 && row() == wrapRow_ && col() == screenCols;
}

// ncurses with TERM=ansi (auto margins, no newline glitch) takes the cursor to be at the start
// of the next row once column 80 is printed, and moves on from there with relative moves;
// making the wrap before them keeps it right, while CR LF after a full row still takes one.
void AnsiScreen::settleWrap() {
  if (!wrapPending()) return;
  wrapRow_ = 0;
  place(row(), 1);
  index();
}

// Moves down one row in the same column; on row 24 the area scrolls up instead and the cursor
// stays.
void AnsiScreen::index() {
  if (row() == ansiRows)
    video_.scroll(video_.drawingPage(), 1, 1, ansiRows, screenCols, 1, attribute_);
  else
    place(row() + 1, col());
}

// Both columns are 1-based and inclusive, and an empty range is allowed. Blanks take the current
// attribute, so erasing under a blue background leaves blue cells.
void AnsiScreen::blank(int row, int fromCol, int toCol) {
  if (fromCol > toCol) return;
  std::fill(rowCells(row) + (fromCol - 1), rowCells(row) + toCol, Cell{' ', attribute_});
}

// Each pass fills at most the rest of one row. With autowrap, five glyphs from column 78 put three
// in columns 78 to 80 and mark the wrap; the next pass settles it and puts two on the following
// row, leaving the cursor in column 3.
void AnsiScreen::print(const char* bytes, std::size_t count) {
  if (count == 0) return;
  lastGlyph_ = static_cast<std::uint8_t>(bytes[count - 1]);
  printedAny_ = true;
  while (count > 0) {
    settleWrap();
    const int at = col();
    Cell* cells = rowCells(row());
    const auto room = static_cast<std::size_t>(screenCols - at + 1);
    if (!autowrap_ && count > room) {
      // Without wrap every glyph past the margin lands on the last column; the last one stays.
      for (std::size_t i = 0; i + 1 < room; ++i)
        cells[at - 1 + static_cast<int>(i)] = Cell{static_cast<std::uint8_t>(bytes[i]), attribute_};
      // For "abcde" from column 78, a and b take columns 78 and 79 and e takes column 80; c and d
      // are never seen.
      cells[screenCols - 1] = Cell{static_cast<std::uint8_t>(bytes[count - 1]), attribute_};
      place(row(), screenCols);
      return;
    }
    const std::size_t take = std::min(room, count);
    for (std::size_t i = 0; i < take; ++i)
      cells[at - 1 + static_cast<int>(i)] = Cell{static_cast<std::uint8_t>(bytes[i]), attribute_};
    const int after = at + static_cast<int>(take);
    place(row(), std::min(after, screenCols));
    // The wrap is only marked here, so a run that exactly fills the row does not scroll until
    // something follows it.
    if (after > screenCols && autowrap_) wrapRow_ = row();
    bytes += take;
    count -= take;
  }
}

void AnsiScreen::repeatLast(int count) {
  if (!printedAny_ || count <= 0) return;
  // Past two screens the result depends only on the count modulo a row.
  constexpr int plenty = 2 * ansiRows * screenCols;
  // With 3840 as the bound, a count of 10005 becomes 3840 + 6165 % 80 = 3845, which ends in the
  // same column.
  if (count > plenty) count = plenty + (count - plenty) % screenCols;
  if (!autowrap_) count = std::min(count, screenCols);
  const std::string run(static_cast<std::size_t>(count), static_cast<char>(lastGlyph_));
  print(run.data(), run.size());
}

void AnsiScreen::carriageReturn() {
  place(row(), 1);
  wrapRow_ = 0;
}

void AnsiScreen::lineFeed() { index(); }

void AnsiScreen::reverseIndex() {
  if (row() == 1)
    video_.scroll(video_.drawingPage(), 1, 1, ansiRows, screenCols, -1, attribute_);
  else
    place(row() - 1, col());
}

// After a full row the wrap is made first, which leaves the cursor in column 1 of the next row,
// where the backspace has nowhere to go.
void AnsiScreen::backspace() {
  settleWrap();
  if (col() > 1) place(row(), col() - 1);
}

void AnsiScreen::tab(int count) {
  settleWrap();
  int to = col();
  // Each step advances at least one column, so more steps than columns cannot matter. With no stop
  // left the cursor ends in the last column.
  for (count = std::min(count, screenCols); count > 0 && to < screenCols; --count) {
    ++to;
    while (to < screenCols && !tabStops_[static_cast<std::size_t>(to)]) ++to;
  }
  place(row(), to);
}

void AnsiScreen::backTab(int count) {
  settleWrap();
  int to = col();
  for (count = std::min(count, screenCols); count > 0 && to > 1; --count) {
    --to;
    while (to > 1 && !tabStops_[static_cast<std::size_t>(to)]) --to;
  }
  place(row(), to);
}

void AnsiScreen::formFeed() { eraseInDisplay(2); }

void AnsiScreen::cursorUp(int n) {
  settleWrap();
  place(std::max(1, row() - n), col());
}

void AnsiScreen::cursorDown(int n) {
  settleWrap();
  // Capping n before the addition keeps the sum small however large the parameter is.
  place(std::min(ansiRows, row() + std::min(n, ansiRows)), col());
}

void AnsiScreen::cursorForward(int n) {
  settleWrap();
  place(row(), std::min(screenCols, col() + std::min(n, screenCols)));
}

void AnsiScreen::cursorBack(int n) {
  settleWrap();
  place(row(), std::max(1, col() - n));
}

// An absolute move cancels the wrap even when it lands on column 80 of the same row, where
// wrapPending() would otherwise still hold.
void AnsiScreen::moveTo(int toRow, int toCol) {
  place(std::clamp(toRow, 1, ansiRows), std::clamp(toCol, 1, screenCols));
  wrapRow_ = 0;
}

void AnsiScreen::moveToRow(int toRow) { moveTo(toRow, col()); }
void AnsiScreen::moveToColumn(int toCol) { moveTo(row(), toCol); }

void AnsiScreen::eraseInDisplay(int mode) {
  switch (mode) {
    case 0:
      // Settling may move to the next row, or scroll, before the erase; the cell under the cursor
      // is erased in both mode 0 and mode 1.
      settleWrap();
      blank(row(), col(), screenCols);
      for (int r = row() + 1; r <= ansiRows; ++r) blank(r, 1, screenCols);
      break;
    case 1:
      settleWrap();
      for (int r = 1; r < row(); ++r) blank(r, 1, screenCols);
      blank(row(), 1, col());
      break;
    case 2:
      // Home as well, as the PC's driver and the boards' terminals do.
      for (int r = 1; r <= ansiRows; ++r) blank(r, 1, screenCols);
      moveTo(1, 1);
      break;
    default:
      break;
  }
}

void AnsiScreen::eraseInLine(int mode) {
  settleWrap();
  switch (mode) {
    case 0: blank(row(), col(), screenCols); break;
    case 1: blank(row(), 1, col()); break;
    case 2: blank(row(), 1, screenCols); break;
    default: break;
  }
}

void AnsiScreen::insertChars(int n) {
  settleWrap();
  n = std::min(n, screenCols - col() + 1);
  Cell* cells = rowCells(row());
  // The ranges overlap and shift right, so the copy runs from the end. At column 78 with n = 1,
  // columns 78 and 79 move to 79 and 80, and 78 is blanked.
  std::copy_backward(cells + (col() - 1), cells + (screenCols - n), cells + screenCols);
  blank(row(), col(), col() + n - 1);
}

void AnsiScreen::deleteChars(int n) {
  settleWrap();
  n = std::min(n, screenCols - col() + 1);
  Cell* cells = rowCells(row());
  // Shifting left needs the forward copy. At column 78 with n = 1, columns 79 and 80 move to 78
  // and 79, and 80 is blanked.
  std::copy(cells + (col() - 1 + n), cells + screenCols, cells + (col() - 1));
  blank(row(), screenCols - n + 1, screenCols);
}

void AnsiScreen::eraseChars(int n) {
  settleWrap();
  blank(row(), col(), std::min(screenCols, col() + std::min(n, screenCols) - 1));
}

void AnsiScreen::insertLines(int n) {
  settleWrap();
  n = std::min(n, ansiRows - row() + 1);
  // The scrolled region starts at the cursor's row, so the rows above stay put; a negative count
  // moves lines down.
  video_.scroll(video_.drawingPage(), row(), 1, ansiRows, screenCols, -n, attribute_);
  place(row(), 1);
}

void AnsiScreen::deleteLines(int n) {
  settleWrap();
  n = std::min(n, ansiRows - row() + 1);
  video_.scroll(video_.drawingPage(), row(), 1, ansiRows, screenCols, n, attribute_);
  place(row(), 1);
}

void AnsiScreen::scrollUp(int n) {
  video_.scroll(video_.drawingPage(), 1, 1, ansiRows, screenCols, std::min(n, ansiRows),
                attribute_);
}

void AnsiScreen::scrollDown(int n) {
  video_.scroll(video_.drawingPage(), 1, 1, ansiRows, screenCols, -std::min(n, ansiRows),
                attribute_);
}

void AnsiScreen::setTabStop() { tabStops_[static_cast<std::size_t>(col())] = true; }

// Mode 0 removes the stop at the cursor's column and mode 3 removes them all; other modes do
// nothing.
void AnsiScreen::clearTabStops(int mode) {
  if (mode == 0) tabStops_[static_cast<std::size_t>(col())] = false;
  if (mode == 3) tabStops_.fill(false);
}

// There is one slot for both kinds of save, so the later one replaces the earlier. The rendition
// is stored either way, and withRendition decides whether it is restored.
void AnsiScreen::saveCursor(bool withRendition) {
  saved_ = Saved{true, row(), col(), wrapPending(), withRendition,
                 fg_, bg_, bold_, blink_, reverse_, concealed_};
}

void AnsiScreen::restoreCursor() {
  if (!saved_.taken) {
    moveTo(1, 1);
    return;
  }
  moveTo(saved_.row, saved_.col);
  // Must follow moveTo(), which clears the mark.
  wrapRow_ = saved_.wrapPending && autowrap_ ? row() : 0;
  if (!saved_.withRendition) return;
  fg_ = saved_.fg;
  bg_ = saved_.bg;
  bold_ = saved_.bold;
  blink_ = saved_.blink;
  reverse_ = saved_.reverse;
  concealed_ = saved_.concealed;
  updateAttribute();
}

void AnsiScreen::selectRendition(const int* params, int count) {
  static constexpr int none[] = {0};
  if (count == 0) {
    params = none;
    count = 1;
  }
  // A palette selector advances i past its numbers: in 38;5;196;1 it skips 5 and 196, and the 1
  // still sets bold. A truncated selector just ends the loop.
  for (int i = 0; i < count; ++i) {
    const int p = params[i];
    if (p >= 30 && p <= 37) {
      fg_ = p - 30;
    } else if (p >= 40 && p <= 47) {
      bg_ = p - 40;
    } else if (p == 38 || p == 48) {
      // A colour of the larger palettes, which this terminal does not have: its numbers are
      // skipped, so that none of them is read as a rendition of its own.
      if (i + 1 < count) i += params[i + 1] == 5 ? 2 : params[i + 1] == 2 ? 4 : 1;
    } else {
      switch (p) {
        case 0:
          fg_ = 7, bg_ = 0;
          bold_ = blink_ = reverse_ = concealed_ = false;
          break;
        case 1: bold_ = true; break;
        case 2:
        case 22: bold_ = false; break;
        case 5:
        case 6: blink_ = true; break;
        case 25: blink_ = false; break;
        case 7: reverse_ = true; break;
        case 27: reverse_ = false; break;
        case 8: concealed_ = true; break;
        case 28: concealed_ = false; break;
        case 39: fg_ = 7; break;
        case 49: bg_ = 0; break;
        // 4 and 24 (underline) show only in colour on a colour screen, as on the PC; 10 and
        // 11 choose fonts that are both code page 437.
        default: break;
      }
    }
  }
  updateAttribute();
}

// The low four bits are the foreground, the next three the background, and the top bit blink. Bold
// red on blue (1;31;44) gives 4 | 8 = 12 over 1, so 0x1C; reversed it is 0x49, since the intensity
// stays with the foreground.
void AnsiScreen::updateAttribute() {
  const int intensity = bold_ ? 8 : 0;
  int fg = pcOfAnsi[fg_] | intensity;
  int bg = pcOfAnsi[bg_];
  if (reverse_) {
    fg = pcOfAnsi[bg_] | intensity;
    bg = pcOfAnsi[fg_];
  }
  // Equal colours hide the glyph while its code stays in the cell.
  if (concealed_) fg = bg;
  attribute_ = static_cast<std::uint8_t>(bg << 4 | fg | (blink_ ? 0x80 : 0));
}

void AnsiScreen::setPrivateMode(int mode, bool on) {
  switch (mode) {
    case 7:
      autowrap_ = on;
      if (!on) wrapRow_ = 0;
      break;
    case 25: video_.showCursor(on); break;
    case 33: video_.setBrightBackgrounds(on); break;
    default: break;
  }
}

void AnsiScreen::reset() {
  static constexpr int zero[] = {0};
  // Comes before the erase, which fills the area with the attribute in force.
  selectRendition(zero, 1);
  autowrap_ = true;
  tabStops_ = defaultTabs();
  saved_ = Saved{};
  printedAny_ = false;
  video_.setBrightBackgrounds(false);
  video_.showCursor(true);
  eraseInDisplay(2);
}

// Autowrap, tab stops, the saved cursor and the screen's contents are left as they are.
void AnsiScreen::leave() {
  static constexpr int zero[] = {0};
  selectRendition(zero, 1);
  video_.setBrightBackgrounds(false);
}

}  // namespace wren
