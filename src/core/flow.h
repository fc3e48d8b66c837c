// Where the program goes on after a command or a failure. Re-entry is a value handed back to
// one driver loop, never a nested call, so the stack does not grow however long the program runs.
#pragma once

namespace wren {

enum class Next {
  dispatch,           // back to the dispatch table: the remaining entries see the current key
  commandLoop,        // step 1 of the command loop
  reloadCardFile,     // recount and show the open card file, then the loop
  rebuildMainScreen,  // build the whole main screen again, reopen the card file
  quit,               // end the program
};

}  // namespace wren
