// Start-up: factory settings, the screen, WREN.PRM, the modem, and on to the card file.
#pragma once

#include "core/program.h"

namespace wren {

// Runs the program from its first step to its end; returns the exit status.
int runWrenfold(Program& program);

// The framed notice shown when WREN.PRM is missing or empty.
void showMissingSettingsNotice(Program& program);

// Opens the serial port and resets the modem. Returns false when the port failed, after the
// failure was reported; the program then runs without the modem.
bool openModem(Program& program);

}  // namespace wren
