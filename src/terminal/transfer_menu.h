// The transfer menu of an on-line call (PgUp sends, PgDn receives): eight protocols, ASCII done
// by the terminal itself, the others by outside programs started with a command line.
#pragma once

#include <functional>
#include <string>

#include "core/program.h"
#include "terminal/transfer_command.h"

namespace wren {

// What a transfer needs of the terminal that opens it.
struct TransferTerminal {
  explicit TransferTerminal(Program& p) : program(p) {}

  Program& program;
  // The card's line speed and duplex letter, as the terminal holds them.
  std::string speed;
  std::string duplex;
  // The highlighted menu row, 4 to 11; it lives as long as the terminal, so the menu opens
  // again where the user left it.
  int menuRow = xmodem1kRow;
  // Runs a command line with the host terminal handed over and returns its wait status; the
  // rows 1 to 24 the menu saved are put back afterwards by the menu.
  std::function<int(const std::string&)> runOutsideCommand;
  // The terminal's status line, which also clears rows 1 to 24.
  std::function<void()> drawStatusLine;
};

// The row a card's protocol letter starts the menu on: 1K XMODEM for a letter the menu does
// not know, a blank included.
int transferMenuRow(const std::string& protocolLetter);

// Opens the menu for a direction and carries out what is chosen. Always comes back with the
// terminal's rows 1 to 24 and cursor as the transfer leaves them; failures (a file that cannot
// be opened, a speed that is not a number) propagate as PlatformError for the error line.
void openTransferMenu(TransferTerminal& terminal, TransferDirection direction);

}  // namespace wren
