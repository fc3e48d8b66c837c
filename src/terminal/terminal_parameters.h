// What a call takes from the card it is made to: the line speed, data format, duplex and
// protocol letters from fixed places of the note, and the number to dial.
#pragma once

#include <optional>
#include <string>

namespace wren {

class CardRecord;

struct TerminalParameters {
  std::string speed;
  std::string dataFormat;
  std::string duplex;
  std::string protocolLetter;
  std::string phoneNumber;
  // The card's name, trailing spaces removed: whose call it is.
  std::string name;
  // Why no call can be made with the note's settings ("BAD PARITY N,9,1"); empty when it can.
  std::string refusal;
};

// The values of a card whose note carries "Baud=" and "Pro=" (exact case); none otherwise.
// The note's fixed places are read first; a note whose settings they do not hold is read by
// its words "Baud=", "Parity=", "Duplex=" and "Pro=", in any order, so a speed of five or
// six digits fits. When neither reading gives settings a port takes, `refusal` says why.
std::optional<TerminalParameters> terminalParameters(const CardRecord& card);

// "COM" + port + ":" + speed + "," + format + ",CS5000,CD,DS": the port as the call needs it.
std::string terminalPortDescription(const std::string& comPort, const TerminalParameters& p);

}  // namespace wren
