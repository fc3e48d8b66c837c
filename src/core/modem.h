// Paced output to the modem: the only way the program writes to the serial port.
#pragma once

#include <string>

#include "platform/host.h"

namespace wren {

// Sends a text one byte at a time, waiting 0.01 second before each byte.
void sendToModem(Host& host, const std::string& text);

// "COM" + port + ":1200,N,8,1,CS5000,CD,DS": the description the card file opens.
std::string cardFilePortDescription(const std::string& comPort);

}  // namespace wren
