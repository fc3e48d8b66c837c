// The transfer menu of an on-line call (PgUp sends, PgDn receives): eight protocols, ASCII done
// by the terminal itself, the others by outside programs started with a command line.
#pragma once

#include <functional>
#include <string>

#include "terminal/terminal_state.h"
#include "terminal/transfer_command.h"

namespace wren {

// The row a card's protocol letter starts the menu on: 1K XMODEM for a letter the menu does
// not know, a blank included.
int transferMenuRow(const std::string& protocolLetter);

// Runs a transfer program's command line with the line lent to it, in a directory (empty: the
// current one); returns its wait status.
using TransferProgramRunner =
    std::function<int(Terminal&, const std::string& commandLine, const std::string& directory)>;

// Runs the command line as an outside command of the terminal, with the call's line lent to
// the program and the provided transfer programs last on its PATH. A failure of the line
// during the transfer is raised once the screen is the terminal's again.
int runTransferProgram(Terminal& t, const std::string& commandLine, const std::string& directory);

// Opens the menu for a direction and carries out what is chosen. A receiving program runs in
// a private directory of its own; what it received is then moved in beside the card file
// without replacing anything, and each file saved under another name than it came with is
// told on the error line ("SAVED AS name"). Comes back with the
// terminal's rows 1 to 24 and cursor as the transfer leaves them; failures (a file that cannot
// be opened, a speed that is not a number) propagate as PlatformError for the error line.
void openTransferMenu(Terminal& t, TransferDirection direction,
                      const TransferProgramRunner& run = runTransferProgram);

}  // namespace wren
