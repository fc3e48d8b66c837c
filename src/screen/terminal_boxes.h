// The two boxes of the terminal: its help box and its function-key macros box.
#pragma once

#include "screen/primitives.h"

namespace wren {

// Fills a 24 x 20 help box into an image of at least 960 bytes.
void buildTerminalHelpBox(CellImage& image);
// Fills a 24 x 15 macros box into an image of at least 720 bytes; the macro texts are
// printed into it by the terminal.
void buildMacrosBox(CellImage& image);

}  // namespace wren
