// The main screen: the current card in front of the stack, the status fields, and the two
// procedures that build it again.
#pragma once

#include "core/flow.h"
#include "core/program.h"

namespace wren {

// Builds the whole screen on page 2, reopens the card file, refreshes the file list.
Next rebuildMainScreen(Program& program);
// Recounts and shows the open card file; an empty file starts card entry.
Next reloadCardFile(Program& program);
// Draws the current card and the stack of cards behind it.
void showCard(Program& program);
// Draws the date, the time and the lock indicators.
void refreshStatus(Program& program);
// Blanks the six stack lines, so that no name of a card that has gone stays on screen.
void eraseStack(Program& program);

}  // namespace wren
