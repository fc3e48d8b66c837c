// Turning the visible page into bytes for the host terminal: a pure function of what the
// terminal shows now and what it should show, so it is tested and measured without a tty.
#pragma once

#include <string>

#include "platform/terminal/video.h"

namespace wren {

// What the host terminal is believed to show, including where its cursor really is and which
// rendition it would print with, so that a frame sends only the differences.
struct TerminalModel {
  bool known = false;  // false after start, a resize or another program: redraw everything
  Page cells;
  int rows = 0;  // the terminal size the cells were drawn for
  int cols = 0;
  int cursorRow = 0;  // the terminal's cursor, from 1; 0 where not known
  int cursorCol = 0;
  int rendition = -1;  // an attribute byte, or sgrUnknown / sgrDefault (platform/sgr.h)
  int cursorShown = -1;  // 0 hidden, 1 shown, -1 not known
  int cursorShape = -1;  // the shape last set, -1 not known
  // What the attributes' top bit meant when the cells were drawn (see RenderOptions).
  bool brightBackgrounds = false;
  // The size for which the too-small notice is on the screen, 0 when none is.
  int noticeRows = 0;
  int noticeCols = 0;

  // Forgets everything: the next frame clears the terminal and draws it all again.
  void forget() { *this = TerminalModel{}; }
};

struct RenderOptions {
  bool trueColour = false;    // 24-bit VGA colours instead of the 16 SGR colours
  bool linuxConsole = false;  // the Linux console sets cursor shapes its own way
  // The attributes' top bit is a bright background rather than blinking (VideoMemory's).
  bool brightBackgrounds = false;
  int rows = screenRows;      // the host terminal's size
  int cols = screenCols;
};

// Bytes that bring the terminal from `shown` to `page` with the cursor as given; updates `shown`.
// A terminal smaller than the page gets a notice instead, and `shown` stays unknown.
std::string renderFrame(TerminalModel& shown, const Page& page, const Cursor& cursor,
                        const RenderOptions& options);

}  // namespace wren
