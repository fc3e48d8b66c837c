// The main screen's card display and status fields.
#pragma once

#include <string>

namespace wren {

struct Program;

// A card's line on the main screen: its 32-character name and the six columns of its number,
// which end one column inside the card's right edge.
inline constexpr int cardLineWidth = 38;

// The card file's name on row 24, from column 63 to the screen edge.
inline constexpr int fileNameWidth = 18;

// The number shown after a card's name, in print format, filling the six columns: the blanks
// clear what a longer number left, and a five-digit number gives up its trailing blank so
// that it never reaches the card's edge.
std::string cardNumberText(int number);

// Draws the current card and the stack of cards behind it.
void showCard(Program& program);
// Draws the date, the time and the lock indicators.
void refreshStatus(Program& program);
// Blanks the six stack lines, so that no name of a card that has gone stays on screen.
void eraseStack(Program& program);

}  // namespace wren
