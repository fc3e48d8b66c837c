// The Farwire terminal: its off-line, modem command, dialling and on-line loops.
#pragma once

#include "core/flow.h"
#include "platform/terminal/key.h"
#include "terminal/terminal_parameters.h"

namespace wren {

struct Program;

// Runs the terminal on the open port until the user leaves it. The port stays open and a call
// in progress is not hung up.
void runTerminal(Program& program, const TerminalParameters& call);

// Ctrl-A on the main screen: reopens the port with the card's settings and runs the terminal,
// or, for a note without them, says so and goes back to the command loop.
Next openTerminal(Program& program, Key& key);

}  // namespace wren
