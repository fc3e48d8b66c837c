// The main screen's life: building it, showing the open card file, the command loop, and the
// one driver loop that moves between them and catches every failure.
#pragma once

#include "core/flow.h"

namespace wren {

struct Program;

// Builds the whole screen on page 2, reopens the card file, refreshes the file list.
Next rebuildMainScreen(Program& program);
// Recounts and shows the open card file; an empty file starts card entry.
Next reloadCardFile(Program& program);
// Polls for keys, refreshing the status fields while none comes, and dispatches each key.
Next commandLoop(Program& program);
// Closes everything, clears both pages and deletes the file list.
void quitProgram(Program& program);
// Runs from `start` until Quit; failures go to the error reporter, which says where to go on.
void runMainScreen(Program& program, Next start);

// The whole program from start-up to Quit; returns the exit status: 0 after Quit, or
// missingSettings when WREN.PRM was not there (its notice was shown).
inline constexpr int missingSettings = 1;
int runWrenfold(Program& program);

}  // namespace wren
