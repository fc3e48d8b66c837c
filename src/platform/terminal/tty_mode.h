// The host terminal's line settings, size and keyboard lock lights.
#pragma once

#include <termios.h>

#include <string_view>

namespace wren {

// The settings of a session from the user's own: no echo or line editing, no signals from
// Ctrl-C, Ctrl-\ or Ctrl-Z, no XON/XOFF (so Ctrl-S and Ctrl-Q arrive), no CR or NL
// translation, eight clean bits, and reads that return at once with what is there.
termios rawModeOf(const termios& cooked);

struct TerminalSize {
  int rows = 25;
  int cols = 80;
};

// The terminal's size; 25 x 80 where it cannot tell.
TerminalSize terminalSize(int fd);

struct LockLights {
  bool known = false;  // only the Linux console tells
  bool capsLock = false;
  bool numLock = false;
};

LockLights lockLights(int fd);

// Writes all of the bytes (platform/write_all.h); false when the terminal is gone.
bool writeToTerminal(int fd, std::string_view bytes);

}  // namespace wren
