// Turning the visible page into bytes for the host terminal: a pure function of what the
// terminal shows now and what it should show, so it is tested and measured without a tty.
#pragma once

#include <string>

#include "platform/video.h"

namespace wren {

// What the host terminal is believed to show.
struct TerminalModel {
  bool known = false;  // false after start, a resize or another program: redraw everything
  Page cells;
};

struct RenderOptions {
  bool trueColour = false;  // 24-bit VGA colours instead of the 16 SGR colours
  int rows = screenRows;    // the host terminal's size
  int cols = screenCols;
};

// Bytes that bring the terminal from `shown` to `page` with the cursor as given; updates `shown`.
std::string renderFrame(TerminalModel& shown, const Page& page, const Cursor& cursor,
                        const RenderOptions& options);

}  // namespace wren
