#include "screen/terminal_boxes.h"

#include <array>
#include <string>
#include <string_view>

namespace wren {

namespace {

constexpr int boxWidth = 24;
constexpr int innerWidth = boxWidth - 2;

// A double-line frame of the box width with `height` rows, written as one run of cells.
void writeFrame(CellImage& image, int height, int fg, int bg) {
  // The rows follow one another without a gap, so every 24 characters start a new row of the box;
  // the two borders count towards `height`.
  const std::string rule(innerWidth, '\xCD');
  std::string frame = "\xC9" + rule + "\xBB";
  for (int row = 1; row < height - 1; ++row)
    frame += "\xBA" + std::string(innerWidth, ' ') + "\xBA";
  frame += "\xC8" + rule + "\xBC";
  writeCells(image, frame, fg, bg, 0);
}

// Row and column count from 0 and include the border: cellOf(1, 1) is 25, the first cell inside
// the frame.
constexpr int cellOf(int row, int col) { return row * boxWidth + col; }

// The Alt keys in key order, the hang-up and the ANSI switch among them; the box is as tall
// as its lines.
constexpr std::array<std::string_view, 18> helpLines = {
    " ESC = End Call       ", " PgUp= Begin Upload   ", " PgDn= Begin Download ",
    "                      ", " Alt-                 ", " A = AT Commands      ",
    " C = Capture Screen   ", " D = Dial Number      ", " E = Exit To DOS      ",
    " G = Hang Up          ", " H = Help             ", " L = Log On/Off       ",
    " M = Macros           ", " P = Print On/Off     ", " R = Redisplay Screen ",
    " S = Set Echo On/Off  ", " T = ANSI On/Off      ", " X = Exit to Wrenfold ",
};

// Checked at compile time, since a line of 23 characters would overwrite the right border.
constexpr bool helpLinesFillBox() {
  for (std::string_view line : helpLines)
    if (line.size() != innerWidth) return false;
  return true;
}
static_assert(helpLinesFillBox());

constexpr int macroKeys = 12;

// "  F1." .. " F12.": the key name right-aligned in five characters, then room for the text.
std::string macroLine(int n) {
  std::string name = "F" + std::to_string(n) + ".";
  // F1. gets two spaces and F12. one; a name longer than five characters would make the unsigned
  // subtraction wrap.
  return std::string(5 - name.size(), ' ') + name + std::string(16, ' ');
}

}  // namespace

void buildTerminalHelpBox(CellImage& image) {
  writeFrame(image, static_cast<int>(helpLines.size()) + 2, 13, 1);
  writeCells(image, "<  Help  >", 15, 1, 7);
  for (std::size_t i = 0; i < helpLines.size(); ++i)
    writeCells(image, helpLines[i], 15, 1, cellOf(static_cast<int>(i) + 1, 1));
}

void buildMacrosBox(CellImage& image) {
  // Two borders, twelve macro rows and the selection row make 15.
  writeFrame(image, macroKeys + 3, 9, 1);
  writeCells(image, "<  Macros  >", 14, 1, 6);
  for (int n = 1; n <= macroKeys; ++n) writeCells(image, macroLine(n), 15, 1, cellOf(n, 1));
  writeCells(image, "Select:   Enter = Exit", 0, 3, cellOf(macroKeys + 1, 1));
}

}  // namespace wren
