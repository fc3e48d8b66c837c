// What a call takes from the card it is made to: the line speed, data format, duplex and
// protocol letters from fixed places of the note, and the number to dial.
#pragma once

#include <optional>
#include <string>

#include "core/card_record.h"

namespace wren {

struct TerminalParameters {
  std::string speed;
  std::string dataFormat;
  std::string duplex;
  std::string protocolLetter;
  std::string phoneNumber;
};

// The values of a card whose note carries "Baud=" and "Pro=" (exact case); none otherwise.
std::optional<TerminalParameters> terminalParameters(const CardRecord& card);

// "COM" + port + ":" + speed + "," + format + ",CS5000,CD,DS": the port as the call needs it.
std::string terminalPortDescription(const std::string& comPort, const TerminalParameters& p);

}  // namespace wren
