// The main screen's card display and status fields.
#pragma once

#include "core/program.h"

namespace wren {

// Draws the current card and the stack of cards behind it.
void showCard(Program& program);
// Draws the date, the time and the lock indicators.
void refreshStatus(Program& program);
// Blanks the six stack lines, so that no name of a card that has gone stays on screen.
void eraseStack(Program& program);

}  // namespace wren
