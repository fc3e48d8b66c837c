// The terminal's help box.
#pragma once

#include "terminal/terminal_state.h"

namespace wren {

// Alt-H: the help box over rows 3 to 22, columns 54 to 77, until a key.
void showTerminalHelp(Terminal& t);

}  // namespace wren
