// Outside programs run from the terminal: the shell of Alt-E, the Wilbox entries of Ctrl-L.
#pragma once

#include <string>

#include "platform/programs/command_interpreter.h"
#include "terminal/terminal_state.h"

namespace wren {

// Rows 1 to 24 and the cursor, kept while an outside program or a menu has the screen.
struct SavedTerminalArea {
  CellImage rows;
  Cursor cursor;
};

SavedTerminalArea saveTerminalArea(Host& host);
// Puts the rows and the cursor back, the cursor visible, in the terminal's colour.
void restoreTerminalArea(Host& host, SavedTerminalArea& saved);

// Runs a command line through the shell, or the user's shell interactively when the command
// is empty, then draws the terminal's screen again with an empty area. The working directory
// is what it was before. Returns the command's status as runCommandLine gives it. `run` adds
// to the child's environment and supervises it, as a transfer program's lent line does.
int runOutsideCommand(Terminal& t, const std::string& command, const ChildRun& run = {});

}  // namespace wren
