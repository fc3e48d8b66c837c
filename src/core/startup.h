// Start-up up to the main screen: factory settings, both pages cleared, WREN.PRM tested, the
// leftovers of a program stopped part-way finished, WREN.PRM loaded, the serial port opened
// and the modem reset.
#pragma once

#include <string>
#include <string_view>

namespace wren {

struct Host;
struct Program;

// Returns false when WREN.PRM is missing or empty: the notice was shown and the program ends.
bool startUp(Program& program);

// The framed notice shown when WREN.PRM is missing or empty.
void showMissingSettingsNotice(Program& program);

// Whether the bytes a modem sent hold a whole result line that ends a command: OK or ERROR,
// or their numeric forms 0 and 4.
bool isModemAnswer(std::string_view received);

// Sends a command to the modem and waits for its answer, a second at most.
void sendModemCommand(Host& host, const std::string& command);

// Opens the serial port with the card file's description and resets the modem; a failure
// to open is raised, and the reset is then skipped. A comPort that names no port shows the
// notice of a modem that did not respond instead, and nothing is opened.
void openModem(Program& program);

}  // namespace wren
