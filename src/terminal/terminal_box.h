// A box of the terminal shown over the right of the area, with the cursor and the cells
// under it put back afterwards.
#pragma once

#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

// Shows `box` over rows top..bottom, columns 54 to 77, runs `body`, and puts back the cells,
// the terminal's colour and the cursor, visible.
template <typename Body>
void withTerminalBox(Host& host, int top, int bottom, CellImage& box, Body&& body) {
  const Cursor at = host.video.cursor();
  host.video.showCursor(false);
  CellImage under = makeCellImage(static_cast<std::size_t>(2 * (bottom - top + 1) * 24));
  getRegion(host, top, 54, bottom, 77, under);
  putRegion(host, top, 54, bottom, 77, box);
  body();
  putRegion(host, top, 54, bottom, 77, under);
  setColour(host, 15, 4);
  host.video.locate(at.row, at.col);
  host.video.showCursor(true);
}

}  // namespace wren
