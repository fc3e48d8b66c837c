#include "terminal/terminal_parameters.h"

#include <string_view>

#include "cardfile/card_record.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/line/port_description.h"

namespace wren {

namespace {

bool allDigits(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string trimmed(std::string s) {
  s = trimRight(std::move(s));
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// What is wrong with the line settings of a call, named by the note's word for it; empty
// when the port can be opened with them. A blank field keeps the port's default, as the old
// driver had it.
std::string refusalOf(const TerminalParameters& p) {
  const std::string speed = trimmed(p.speed);
  if (!speed.empty() && !(allDigits(speed) && isLineSpeed(std::stoi(speed))))
    return "BAD BAUD " + speed;
  try {
    parsePortDescription("COM1:," + p.dataFormat);
  } catch (const PlatformError&) {
    return "BAD PARITY " + trimmed(p.dataFormat);
  }
  return {};
}

// The note's words "Baud=", "Parity=", "Duplex=" and "Pro=", in any order and separated by
// blanks: where a speed of five or six digits has pushed the later fields out of their
// places. The first wrong word, in the order the note lays them out, is the refusal.
TerminalParameters keywordReading(const std::string& note, std::string& refusal) {
  TerminalParameters p;
  bool baudGiven = false;
  std::size_t at = 0;
  while (at < note.size()) {
    const std::size_t start = note.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    std::size_t end = note.find(' ', start);
    if (end == std::string::npos) end = note.size();
    const std::string word = note.substr(start, end - start);
    at = end;
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = word.substr(0, equals);
    const std::string value = upperAscii(word.substr(equals + 1));
    if (name == "Baud") {
      p.speed = value;
      baudGiven = true;
    } else if (name == "Parity") {
      p.dataFormat = value;
    } else if (name == "Duplex") {
      p.duplex = value;
    } else if (name == "Pro") {
      p.protocolLetter = value;
    }
  }
  if (!baudGiven || p.speed.empty())
    refusal = "BAD BAUD";
  else
    refusal = refusalOf(p);
  if (refusal.empty() && !p.duplex.empty() && p.duplex != "H" && p.duplex != "F")
    refusal = "BAD DUPLEX " + p.duplex;
  if (refusal.empty() && p.protocolLetter.size() > 1) refusal = "BAD PRO " + p.protocolLetter;
  return p;
}

}  // namespace

std::optional<TerminalParameters> terminalParameters(const CardRecord& card) {
  const std::string note = card.get(CardField::note);
  if (note.find("Baud=") == std::string::npos || note.find("Pro=") == std::string::npos)
    return std::nullopt;
  // Character positions of the note, counted from 1 as the note line is laid out.
  auto at = [&](std::size_t first, std::size_t count) {
    return upperAscii(note.substr(first - 1, count));
  };
  TerminalParameters p;
  p.speed = at(6, 4);
  p.dataFormat = at(18, 5);
  p.duplex = at(31, 1);
  p.protocolLetter = at(37, 1);
  if (!refusalOf(p).empty()) {
    std::string refusal;
    TerminalParameters byWords = keywordReading(note, refusal);
    // A note that neither reading takes is told by the words, which name the fault.
    if (refusal.empty()) p = byWords;
    p.refusal = refusal;
  }
  p.phoneNumber = trimRight(card.get(CardField::phone1));
  p.name = trimRight(card.get(CardField::name));
  return p;
}

std::string terminalPortDescription(const std::string& comPort, const TerminalParameters& p) {
  return "COM" + comPort + ":" + p.speed + "," + p.dataFormat + ",CS5000,CD,DS";
}

}  // namespace wren
