// The one ordered table through which every command of the main screen starts.
#pragma once

#include <array>

#include "core/flow.h"
#include "core/program.h"
#include "platform/terminal/key.h"

namespace wren {

// A command may replace the current key; the entries after it see the new key.
using Command = Next (*)(Program& program, Key& key);

struct DispatchEntry {
  Key key;
  Command command;  // null where the command is not part of this build yet
  const char* name;
};

const std::array<DispatchEntry, 30>& dispatchTable();

}  // namespace wren
