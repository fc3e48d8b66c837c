// Plain-text transfers, carried out by the terminal itself in the normal terminal view.
#pragma once

#include <string>

#include "terminal/transfer_menu.h"

namespace wren {

// Sends a file byte by byte at the paced rate, showing what the remote side sends meanwhile
// and, in half duplex, each byte sent. Ends at the end of the file; the keyboard is not read.
void asciiSend(TransferTerminal& terminal, const std::string& fileName);

// Captures what the remote side sends into a file (emptied first) until Esc, showing it and
// sending every other key typed.
void asciiReceive(TransferTerminal& terminal, const std::string& fileName);

// Prepares received text for the terminal area: backspace becomes cursor-left (29), line
// feeds go, and each form feed goes and clears rows 1 to 24 before anything is printed.
void filterReceivedText(Host& host, std::string& text);

}  // namespace wren
