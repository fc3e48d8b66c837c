// The menu bar over row 1 and its pull-down menus: a second way to start the main screen's
// commands by name instead of by shortcut.
#pragma once

#include "platform/terminal/key.h"

namespace wren {

struct Host;

// Runs the bar until a command is chosen or Esc is pressed. The key passed in is ignored; on
// return it holds the shortcut key of the chosen command (a Ctrl-key character or an Alt-key)
// for the command loop to dispatch, or none after Esc. Row 1 is restored and the current colour
// is left at 15 on 4.
void runMenuBar(Host& host, Key& key);

}  // namespace wren
