// ANSI mode of the terminal: the remote's control sequences read by the parser instead of
// shown as glyphs, Alt-T to switch it, and the status line telling it is on.
#pragma once

#include <string>

#include "terminal/terminal_state.h"

namespace wren {

bool ansiMode(const Terminal& t);

// Alt-T: the other mode for the rest of the terminal's run.
void toggleAnsi(Terminal& t);
// A call connected: its phone book entry may ask for ANSI. A call ended: back to the mode
// chosen for the run.
void ansiCallStarted(Terminal& t);
void ansiCallEnded(Terminal& t);
// The terminal ends: the screen and the port as glyph mode has them.
void leaveAnsiMode(Terminal& t);
// " ANSI " on the status line while the mode is on; the status line's redraw calls it.
void showAnsiStatus(Terminal& t);

// A received chunk in ANSI mode: to the area through the parser, the printer gets its text,
// the log its bytes as they came, and the remote the answers to its reports.
void receiveAnsi(Terminal& t, const std::string& chunk);
// Text shown in ANSI mode and nothing more: what arrives during a transfer.
void showAnsiText(Terminal& t, std::string_view text);
// A typed key in ANSI mode: sent as such, and echoed in half duplex.
void typeAnsiKey(Terminal& t, Key key);

}  // namespace wren
