// What wflcards' commands share in talking to the user: safe messages and the card file's name.
#pragma once

#include <string>
#include <string_view>

#include "contacts/command_line.h"

namespace wren::contacts {

// A message for the terminal: control bytes from a file name or a source shown as "?".
std::string printable(std::string_view text);

// Reports a failure on the console's error stream; returns the exit status of a failure (2).
int fail(const Console& console, const std::string& message);

// Whether a name is a card file's (it ends in .WFL, in either case).
bool isCardFileName(const std::string& name);

}  // namespace wren::contacts
