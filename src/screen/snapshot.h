// The terminal's screen snapshot (capture and redisplay) and the filter its received text
// passes through before it is printed.
#pragma once

#include <string>

#include "screen/cell_image.h"

namespace wren {

struct Host;

// Kept for the whole run of the program, so that a snapshot of one call can be shown again in
// a later one.
struct CaptureStore {
  CellImage captured;  // rows 1 to 24 when taken
  CellImage saved;     // the whole screen while a snapshot is shown over it
  bool taken = false;
};

// Copies rows 1 to 24 of the visible page into the store; a new capture replaces the old one.
void captureScreen(Host& host, CaptureStore& store);

// Shows the capture over the screen with its status row until Esc, then puts the screen back;
// does nothing before the first capture.
void showCapturedScreen(Host& host, CaptureStore& store);

// Prepares text from the line for printing: backspaces become cursor-left (29), line feeds are
// dropped, and each form feed is dropped after clearing rows 1 to 24 of the drawing page.
void filterTerminalText(Host& host, std::string& text);

}  // namespace wren
