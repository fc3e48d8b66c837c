// The Utilities box of Alt-U: the list of Ctrl-key commands.
#pragma once

#include "platform/terminal/key.h"
#include "screen/primitives.h"

namespace wren {

struct Host;

// Fills a 19 x 14 box into an image of at least 532 bytes.
void buildCtrlKeysBox(CellImage& image);
// Shows the box over the screen until a key arrives, then restores what was under it. The
// key is handed back so that the command loop can run it.
Key showCtrlKeysBox(Host& host);

}  // namespace wren
