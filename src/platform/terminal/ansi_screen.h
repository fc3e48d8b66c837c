// The terminal area as an ANSI terminal sees it: rows 1 to 24 of the drawing page, a cursor
// with a pending wrap, the rendition of SGR, tab stops and the modes the remote may set. The
// parser (ansi_parser.h) calls these operations; nothing here ever reaches row 25.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/terminal/video.h"

namespace wren {

inline constexpr int ansiRows = 24;

class AnsiScreen {
 public:
  explicit AnsiScreen(VideoMemory& video) : video_(video) {}

  // Glyphs in the current rendition, wrapping and scrolling as autowrap says.
  void print(const char* bytes, std::size_t count);
  void repeatLast(int count);

  void carriageReturn();
  void lineFeed();
  void reverseIndex();
  void backspace();
  void tab(int count);
  void backTab(int count);
  void formFeed();

  void cursorUp(int n);
  void cursorDown(int n);
  void cursorForward(int n);
  void cursorBack(int n);
  void moveTo(int row, int col);
  void moveToRow(int row);
  void moveToColumn(int col);
  // The cursor is the video memory's alone: the remote's moves go straight to it, and
  // whatever else moves it (a status message, a restored window) moves it for the remote
  // too. Only rows 1 to 24 are the remote's.
  int row() const { return std::min(video_.cursor().row, ansiRows); }
  int col() const { return video_.cursor().col; }

  void eraseInDisplay(int mode);
  void eraseInLine(int mode);
  void insertChars(int n);
  void deleteChars(int n);
  void eraseChars(int n);
  void insertLines(int n);
  void deleteLines(int n);
  void scrollUp(int n);
  void scrollDown(int n);

  void setTabStop();
  void clearTabStops(int mode);

  // ESC 7 keeps the position and rendition; CSI s only the position, as the PC's driver does.
  void saveCursor(bool withRendition);
  void restoreCursor();

  // SGR with its parameters; none means 0.
  void selectRendition(const int* params, int count);
  // The private modes of CSI ? h / l the terminal honours: 7 autowrap, 25 cursor shown,
  // 33 bright backgrounds in place of blinking.
  void setPrivateMode(int mode, bool on);
  void bell() { video_.ringBell(); }

  // ESC c: cleared area, cursor home, default rendition, modes and tab stops.
  void reset();
  // The rendition and bright backgrounds back to the PC's defaults, for leaving ANSI mode.
  void leave();
  std::uint8_t attribute() const { return attribute_; }

 private:
  Cell* rowCells(int row) { return &video_.at(video_.drawingPage(), row, 1); }
  void place(int row, int col);
  // A glyph printed in column 80 leaves the cursor there; the wrap is made before the next
  // glyph or cursor-relative operation, while CR, LF and absolute moves do without it. It is
  // pending only while the cursor is still where the glyph left it.
  bool wrapPending() const;
  void settleWrap();
  void index();
  void blank(int row, int fromCol, int toCol);
  void updateAttribute();

  VideoMemory& video_;
  // The row whose column 80 holds a pending wrap, 0 for none.
  int wrapRow_ = 0;
  bool autowrap_ = true;

  // SGR: colours as ANSI numbers 0 to 7 (mapped to the PC's palette when a cell is written).
  int fg_ = 7;
  int bg_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  bool concealed_ = false;
  std::uint8_t attribute_ = attributeOf(7, 0);
  std::uint8_t lastGlyph_ = 0;
  bool printedAny_ = false;

  struct Saved {
    bool taken = false;
    int row = 1, col = 1;
    bool wrapPending = false;
    bool withRendition = false;
    int fg = 7, bg = 0;
    bool bold = false, blink = false, reverse = false, concealed = false;
  };
  Saved saved_;

  std::array<bool, screenCols + 1> tabStops_ = defaultTabs();
  static std::array<bool, screenCols + 1> defaultTabs();
};

}  // namespace wren
