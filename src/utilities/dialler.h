// The dialler: picks one of the current card's two numbers and has the modem dial it, then
// hangs up at the next key, so that the user talks on the handset.
#pragma once

#include <string>

#include "core/flow.h"
#include "platform/terminal/key.h"

namespace wren {

struct Program;

// Runs the dialler for the card in the card buffer. Every way out goes on at reloadCardFile,
// or, when a search started it (fromSearch), back to that search (Next::dispatch).
// Failures of the serial port propagate as PlatformError.
Next dialCard(Program& program, bool fromSearch);

// The Dial Number command of the main screen.
Next dialNumber(Program& program, Key& key);

// What is dialled for a number: its first "~" replaced by the dial modifier, and only the
// printable bytes (32..126) of both kept, so that no byte of a card or of the settings can end
// the dial command early or slip a command of its own to the modem.
std::string numberToDial(const std::string& number, const std::string& dialModifier);

}  // namespace wren
