// The terminal's screen: the text area of rows 1 to 24 and the status line on row 25.
#pragma once

#include <string_view>

#include "terminal/terminal_state.h"

namespace wren {

// Page 0, the area's colour and scrolling limited to rows 1 to 24, then the status line.
void setUpTerminalScreen(Terminal& t);

// Draws row 25 and clears the terminal area, the cursor to row 1, column 1; the indicators
// show again.
void drawStatusLine(Terminal& t);

// The indicators of row 25, over the status line as it stands: "ON-LINE" while a call is up,
// and the log and print switches that are on. Every drawing of them goes through here.
void drawStatusIndicators(Terminal& t);

// Text into the terminal area with the terminal's control-byte effects; anything else shows
// as its glyph, so no byte from the line can reach the host terminal as a command.
void writeToTerminal(Terminal& t, std::string_view text);

// A message on row 25 between two double tones; the status line is drawn afresh after it.
void showStatusMessage(Terminal& t, std::string_view text);

}  // namespace wren
