#include "cards/labels.h"

#include "platform/error.h"
#include "platform/ascii.h"
#include "platform/host.h"
#include "platform/printer/printer.h"
#include "screen/primitives.h"

namespace wren {

namespace {

std::string field(const CardRecord& card, CardField f) { return trimRight(card.get(f)); }

// The columns of row 25 a notice may take: the lock indicators begin at column 68.
constexpr std::size_t noticeWidth = 66;

// A run of labels that has taken longer than this shows how far it has got, where the printer
// prints only at the end and so nothing else tells that the run goes on.
constexpr double progressAfterSeconds = 0.5;

// Sends the label of the card buffer. The printer job stays open for the labels that follow.
void sendLabel(Program& program) {
  Host& host = program.host;
  const CardRecord& card = program.card;
  printAt(host, 25, 1, "PRINTING ", 12, 1);
  host.flush();

  host.printer.label(cardLabel(card));

  printAt(host, 25, 1, std::string(9, ' '));
}

// Ends the job; the file it left, if any, is named where "PRINTING " stood until the next key.
void finishJob(Program& program) {
  std::string file = program.host.printer.flush();
  if (file.empty()) return;
  if (file.size() > noticeWidth) file = "..." + file.substr(file.size() - (noticeWidth - 3));
  printAt(program.host, 25, 1, file, 12, 1);
  program.rowNoticeWidth = static_cast<int>(file.size());
}

// How far a run has got, after "PRINTING ".
void showProgress(Program& program, int n, int count) {
  std::string text = "card " + std::to_string(n) + " of " + std::to_string(count);
  text.resize(noticeWidth - 9, ' ');
  printAt(program.host, 25, 10, text, 12, 1);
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

LabelLines cardLabel(const CardRecord& card) {
  LabelLines label;
  label.lines.push_back(labelNameLine(card));
  label.lines.push_back(card.get(CardField::address));
  if (hasLabelExtraLine(card)) label.lines.push_back(labelExtraLine(card));
  label.lines.push_back(labelCityLine(card));
  return label;
}

Next printLabel(Program& program, Key&) {
  program.cardFile.requireOpen();
  sendLabel(program);
  finishJob(program);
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
  Clock& clock = program.host.clock;
  const double started = clock.timeOfDay();
  const bool showsProgress = printer.printsAtClose();
  bool progressShown = false;
  try {
    for (int n = 1; n <= count; ++n) {
      program.currentCard = n;
      program.card = program.cardFile.readCard(n);
      double elapsed = clock.timeOfDay() - started;
      if (elapsed < 0) elapsed += 24 * 60 * 60;  // past midnight
      if (showsProgress && (progressShown || elapsed > progressAfterSeconds)) {
        showProgress(program, n, count);
        progressShown = true;
      }
      sendLabel(program);
    }
    if (progressShown) printAt(program.host, 25, 10, std::string(noticeWidth - 9, ' '));
    finishJob(program);
  } catch (...) {
    // The error's report takes the row; "PRINTING " stays, as a printer's failure leaves it.
    if (progressShown) printAt(program.host, 25, 10, std::string(noticeWidth - 9, ' '));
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
