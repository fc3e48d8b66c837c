// Paced output to the modem: the only way the program writes to the serial port.
#pragma once

#include <string>

namespace wren {

struct Host;

// Sends a text one byte at a time, waiting 0.01 second before each byte.
void sendToModem(Host& host, const std::string& text);

// Whether a call is up on the port: carrier on where carrier tells a call (the built-in
// modem, a device with modem lines).
bool modemCallUp(Host& host);

// Hangs up with "ATH0". A call that is up is escaped to the modem's commands first (a
// second's silence, "+++", a second's silence), since on line "ATH0" would only be data for
// the remote.
void hangUpModem(Host& host);

// "COM" + port + ":1200,N,8,1,CS5000,CD,DS": the description the card file opens.
std::string cardFilePortDescription(const std::string& comPort);

}  // namespace wren
