// The Wilbox menu of outside programs, and running a command line or the shell in place of
// the card file until it ends.
#pragma once

#include <string>

#include "core/flow.h"

namespace wren {

struct Program;

// Shows the six Wilbox entries and waits for a digit 1 to 6 (the entry's command line, which
// may be empty) or Esc (the empty text). The screen under the menu is put back.
std::string showWilboxMenu(Program& program);

// Runs program.shellCommand, or the interactive shell when it is empty, then rebuilds the
// main screen on the same card in the same directory, the file list made again with the
// directory's upkeep once the screen is out. Whatever the command does (missing, failing,
// killed) the program comes back whole.
Next runShellCommand(Program& program);

}  // namespace wren
