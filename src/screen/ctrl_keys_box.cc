/*
 * Composes a framed list of key commands in memory as character and attribute cells, then swaps it
 * onto the screen for the length of one key press. The covered cells are read before the box is
 * put down and written back afterwards, so all three transfers must use the same rectangle.
 */
#include "screen/ctrl_keys_box.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace wren {

namespace {

constexpr int boxWidth = 19;
constexpr int boxHeight = 14;
constexpr int innerWidth = boxWidth - 2;
constexpr int boxTop = 8;
constexpr int boxLeft = 44;

constexpr std::array<std::string_view, boxHeight - 2> boxLines = {
    "    Ctrl-Keys    ", " A= Farwire      ", " C= Calendar     ", " D= Delete Card  ",
    " E= Export Card  ", " I= Import Card  ", " K= Keys On/Off  ", " L= Wilbox       ",
    " N= NotePad      ", " O= Operating    ", "     Parameters  ", " R= aReacodes    ",
};

constexpr bool linesFillBox() {
  for (std::string_view line : boxLines)
    if (line.size() != innerWidth) return false;
  return true;
}
static_assert(linesFillBox());

}  // namespace

void buildCtrlKeysBox(CellImage& image) {
  const std::string rule(innerWidth, '\xCD');
  std::string frame = "\xC9" + rule + "\xBB";
  for (int row = 1; row < boxHeight - 1; ++row)
    frame += "\xBA" + std::string(innerWidth, ' ') + "\xBA";
  frame += "\xC8" + rule + "\xBC";
  writeCells(image, frame, 15, 1, 0);
  writeCells(image, "< Utilities >", 15, 4, 3);
  // Cells count row by row from 0, so the first line starts at 1 * 19 + 1 = 20, just inside the
  // left border of the second row.
  for (std::size_t i = 0; i < boxLines.size(); ++i)
    writeCells(image, boxLines[i], 15, 1, static_cast<int>(i + 1) * boxWidth + 1);
}

Key showCtrlKeysBox(Host& host) {
  CellImage saved = makeCellImage(700);
  CellImage box = makeCellImage(700);
  buildCtrlKeysBox(box);
  const int bottom = boxTop + boxHeight - 1;
  const int right = boxLeft + boxWidth - 1;
  getRegion(host, boxTop, boxLeft, bottom, right, saved);
  putRegion(host, boxTop, boxLeft, bottom, right, box);
  const Key key = host.waitKey();
  putRegion(host, boxTop, boxLeft, bottom, right, saved);
  // The cursor ends up hidden whatever its state was before the call.
  host.video.showCursor(false);
  return key;
}

}  // namespace wren
