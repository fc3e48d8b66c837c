// The one ordered table through which every command of the main screen starts.
#pragma once

#include <array>
#include <cstddef>

#include "core/flow.h"
#include "platform/terminal/key.h"

namespace wren {

struct Program;

// A command that comes back with Next::dispatch may hand a key on to the table; the key it
// hands on is the one its entry names (below).
using Command = Next (*)(Program& program, Key& key);

// Which key a command hands on when it comes back to the table.
enum class HandsOn {
  // The key it chose and left in `key`, or none (the menu bar, the Utilities box).
  chosenKey,
  // The last key it read itself; none when it read no key.
  lastKeyRead,
};

struct DispatchEntry {
  Key key;
  Command command;  // null where the command is not part of this build yet
  const char* name;
  HandsOn handsOn = HandsOn::lastKeyRead;
};

// The rule of the table: a key pressed runs the command of its entry; a key that command
// hands on runs the command of that key's entry when that entry stands later in the table
// than the one that handed it on, and so on, each entry at most once. So a command chosen
// from the menu bar (the first entry) always runs, and of the Ctrl-keys the Utilities box
// hands on, those whose entries stand before the box do nothing.
const std::array<DispatchEntry, 30>& dispatchTable();

// The place in the table of the entry for `key`, or the table's size when no entry has it.
std::size_t dispatchIndexOf(Key key);

}  // namespace wren
