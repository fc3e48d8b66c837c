#include "terminal/terminal_help.h"

#include "screen/primitives.h"

namespace wren {

void showTerminalHelp(Terminal& t) {
  Host& host = t.host;
  const Cursor at = host.video.cursor();
  host.video.showCursor(false);
  CellImage under = makeCellImage(2 * 18 * 24);
  getRegion(host, 3, 54, 20, 77, under);
  putRegion(host, 3, 54, 20, 77, t.helpBox);
  host.waitKey();
  putRegion(host, 3, 54, 20, 77, under);
  setColour(host, 15, 4);
  host.video.locate(at.row, at.col);
  host.video.showCursor(true);
}

}  // namespace wren
