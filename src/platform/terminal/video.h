// Video memory: text pages of cells, the cursor, the current colour and the printing rules.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace wren {

inline constexpr int screenRows = 25;
inline constexpr int screenCols = 80;
inline constexpr int pageCount = 4;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  friend bool operator==(Cell, Cell) = default;
};

using Page = std::array<Cell, screenRows * screenCols>;

// The attribute byte of a colour setting: foreground 16..31 blinks, background 8..15 shows as B - 8.
constexpr std::uint8_t attributeOf(int fg, int bg) {
  return static_cast<std::uint8_t>((bg % 8) * 16 + (fg % 16) + (fg >= 16 ? 128 : 0));
}

struct Cursor {
  int row = 1;
  int col = 1;
  bool visible = false;
  // Scan lines of the character cell covered by the cursor, 0 (top) to 7 (bottom).
  int startLine = 6;
  int stopLine = 7;
};

class VideoMemory {
 public:
  VideoMemory();

  Page& page(int n) { return pages_[static_cast<std::size_t>(n)]; }
  const Page& page(int n) const { return pages_[static_cast<std::size_t>(n)]; }
  Page& drawing() { return page(drawingPage_); }
  Page& visible() { return page(visiblePage_); }
  const Page& visible() const { return page(visiblePage_); }
  int drawingPage() const { return drawingPage_; }
  int visiblePage() const { return visiblePage_; }
  void setPages(int drawing, int visible);

  Cell& at(int pageNumber, int row, int col) {
    return page(pageNumber)[static_cast<std::size_t>((row - 1) * screenCols + (col - 1))];
  }
  const Cell& at(int pageNumber, int row, int col) const {
    return page(pageNumber)[static_cast<std::size_t>((row - 1) * screenCols + (col - 1))];
  }

  // Colour setting: foreground 0..31, background 0..15.
  void setColour(int fg, int bg);
  std::uint8_t attribute() const { return attribute_; }

  const Cursor& cursor() const { return cursor_; }
  void locate(int row, int col) {
    cursor_.row = std::clamp(row, 1, screenRows);
    cursor_.col = std::clamp(col, 1, screenCols);
    wrapPending_ = false;
  }
  void showCursor(bool visible) { cursor_.visible = visible; }
  void setCursorShape(int startLine, int stopLine);

  // The attribute's top bit: blinking, or (as on the PC with blinking switched off) a bright
  // background, for the whole screen at once.
  void setBrightBackgrounds(bool on) { brightBackgrounds_ = on; }
  bool brightBackgrounds() const { return brightBackgrounds_; }

  // The rows that printing scrolls and clearScreen clears.
  void setTextView(int top, int bottom);
  int viewTop() const { return viewTop_; }
  int viewBottom() const { return viewBottom_; }

  // Prints bytes as glyphs at the cursor on the drawing page, wrapping after column 80 and
  // scrolling the text view; every byte, control codes included, shows as its glyph.
  void print(std::string_view bytes);
  // Prints with the control-byte effects of the terminal (bell, tab, line ends, cursor moves).
  void printControl(std::string_view bytes);
  // Clears the text view of the drawing page in the current colour; cursor to its top left.
  void clearScreen();

  // Moves a rectangle of a page up (lines > 0) or down (lines < 0); 0 or too many blanks it.
  void scroll(int pageNumber, int top, int left, int bottom, int right, int lines,
              std::uint8_t attr);

  // A bell rung by the line's text: the host sounds it at the next look.
  void ringBell() { ++bells_; }
  // Bells rung by printed byte 7; the host sounds and clears them.
  int takeBells() {
    int n = bells_;
    bells_ = 0;
    return n;
  }

 private:
  void putGlyph(std::uint8_t ch);
  void newLine();
  void settlePendingWrap();

  std::array<Page, pageCount> pages_;
  int drawingPage_ = 0;
  int visiblePage_ = 0;
  std::uint8_t attribute_ = 7;
  Cursor cursor_;
  // Printing the last column leaves the cursor there; the wrap happens before the next glyph,
  // so text that ends in the bottom right corner does not scroll the screen.
  bool wrapPending_ = false;
  int viewTop_ = 1;
  int viewBottom_ = screenRows;
  int bells_ = 0;
  bool brightBackgrounds_ = false;
};

}  // namespace wren
