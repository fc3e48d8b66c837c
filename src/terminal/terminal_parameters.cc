/*
 * Cuts a call's settings out of fixed columns of the card's note, and joins the speed and data
 * format to a port name for opening the line.
 */
#include "terminal/terminal_parameters.h"

#include "platform/ascii.h"

namespace wren {

std::optional<TerminalParameters> terminalParameters(const CardRecord& card) {
  const std::string note = card.get(CardField::note);
  if (note.find("Baud=") == std::string::npos || note.find("Pro=") == std::string::npos)
    return std::nullopt;
  // Character positions of the note, counted from 1 as the note line is laid out.
  auto at = [&](std::size_t first, std::size_t count) {
    // With a note starting "Baud=1200", at(6, 4) gives "1200". Upper case lets a duplex typed "h"
    // match the "H" the terminal compares with.
    return upperAscii(note.substr(first - 1, count));
  };
  TerminalParameters p;
  p.speed = at(6, 4);
  p.dataFormat = at(18, 5);
  p.duplex = at(31, 1);
  p.protocolLetter = at(37, 1);
  p.phoneNumber = trimRight(card.get(CardField::phone1));
  return p;
}

std::string terminalPortDescription(const std::string& comPort, const TerminalParameters& p) {
  return "COM" + comPort + ":" + p.speed + "," + p.dataFormat + ",CS5000,CD,DS";
}

}  // namespace wren
