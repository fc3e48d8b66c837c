// The card form of the main screen: a stack of seven index cards and the field labels.
#pragma once

namespace wren {

struct Host;

// Draws the card stack, the labels of the front card and "Data File: " on the drawing page.
void drawCardForm(Host& host);

}  // namespace wren
