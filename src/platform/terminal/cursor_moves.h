// Moving the host terminal's cursor with as few bytes as possible.
#pragma once

#include <string>

namespace wren {

// Appends the shortest sequence that takes the cursor from (fromRow, fromCol) to (row, col),
// all from 1; fromRow or fromCol is 0 when the terminal's cursor position is not known there.
// Line feeds are used only below the cursor's row, so they never scroll the screen.
void appendCursorMove(std::string& out, int fromRow, int fromCol, int row, int col);

}  // namespace wren
