#include "cards/labels.h"

#include "platform/error.h"
#include "platform/ascii.h"
#include "screen/primitives.h"

namespace wren {

namespace {

constexpr char lineEnd[] = "\r\n";

// Unidirectional, emphasized and double-strike printing, and the printable characters 128 to
// 159, so the labels come out bold and the code page's letters print.
const std::string& startCodes() {
  static const std::string codes = {27, 'U', 1, 27, 'E', 27, 'G', 27, '6'};
  return codes;
}

// Unidirectional, emphasized and double-strike printing off again.
const std::string& resetCodes() {
  static const std::string codes = {27, 'U', 0, 27, 'F', 27, 'H'};
  return codes;
}

std::string field(const CardRecord& card, CardField f) { return trimRight(card.get(f)); }

// Sends the label of the card buffer line by line, so a printer that fails part-way gets no
// more of it. The printer job stays open for the labels that follow.
void sendLabel(Program& program) {
  Host& host = program.host;
  Printer& printer = host.printer;
  const CardRecord& card = program.card;
  printAt(host, 25, 1, "PRINTING ", 12, 1);
  host.flush();

  printer.write(startCodes());
  printer.write(labelNameLine(card) + lineEnd);
  printer.write(card.get(CardField::address) + lineEnd);
  const bool extra = hasLabelExtraLine(card);
  if (extra) printer.write(labelExtraLine(card) + lineEnd);
  printer.write(labelCityLine(card) + lineEnd);
  printer.write(lineEnd);
  printer.write(resetCodes() + lineEnd);
  // Every label takes six lines, so the stock stays aligned.
  if (!extra) printer.write(lineEnd);

  printAt(host, 25, 1, std::string(9, ' '));
}

}  // namespace

std::string labelNameLine(const CardRecord& card) {
  std::string name = field(card, CardField::name);
  std::size_t comma = name.find(',');
  if (comma == std::string::npos) return name;
  std::string first = comma + 2 <= name.size() ? name.substr(comma + 2) : std::string();
  return first + " " + name.substr(0, comma);
}

std::string labelCityLine(const CardRecord& card) {
  return field(card, CardField::city) + ", " + field(card, CardField::state) + "  " +
         field(card, CardField::zip);
}

bool hasLabelExtraLine(const CardRecord& card) { return card.get(CardField::note)[0] == '~'; }

std::string labelExtraLine(const CardRecord& card) {
  return trimRight(card.get(CardField::note).substr(1));
}

Next printLabel(Program& program, Key&) {
  program.cardFile.requireOpen();
  sendLabel(program);
  program.host.printer.flush();
  return Next::dispatch;
}

// A failure part-way leaves the card that was current in the card buffer, so the next command
// acts on the card the screen shows and not on the one whose label failed.
Next printAllLabels(Program& program, Key&) {
  program.cardFile.requireOpen();
  Printer& printer = program.host.printer;
  const int current = program.currentCard;
  const CardRecord currentRecord = program.card;
  const int count = program.cardCount;
  try {
    for (int n = 1; n <= count; ++n) {
      program.currentCard = n;
      program.card = program.cardFile.readCard(n);
      sendLabel(program);
    }
    printer.flush();
  } catch (...) {
    // What the printer was sent before the failure is printed, as a printer prints at once;
    // the first failure is the one reported.
    try {
      printer.flush();
    } catch (const PlatformError&) {
    }
    program.currentCard = current;
    program.card = currentRecord;
    throw;
  }
  program.currentCard = current;
  program.card = program.cardFile.readCard(current);
  return Next::dispatch;
}

}  // namespace wren
