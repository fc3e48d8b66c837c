// Plain-text transfers, carried out by the terminal itself in the normal terminal view.
#pragma once

#include <string>

#include "terminal/terminal_state.h"

namespace wren {

// Sends a file byte by byte at the paced rate, showing what the remote side sends meanwhile
// and, in half duplex, each byte sent. Ends at the end of the file; the keyboard is not read.
void asciiSend(Terminal& t, const std::string& fileName);

// Captures what the remote side sends into a file (emptied first) until Esc, showing it and
// sending every other key typed. Neither the printer nor the log sees the received text.
void asciiReceive(Terminal& t, const std::string& fileName);

}  // namespace wren
