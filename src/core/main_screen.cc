/*
 * Draws the card part of the main screen and its status fields from the shared program state.
 * showCard takes the front card from the card buffer and the cards behind it from the file, while
 * refreshStatus adds the date, time and lock keys and recolours the number of a card with a note.
 * It therefore has to run after showCard, which draws that number in the ordinary colour.
 */
#include "core/main_screen.h"

#include "core/program.h"
#include "platform/ascii.h"
#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

namespace {

struct FieldPlace {
  CardField field;
  int row;
  int col;
};

constexpr FieldPlace shownBelowName[] = {
    {CardField::address, 16, 12}, {CardField::city, 17, 12},   {CardField::state, 18, 12},
    {CardField::zip, 19, 12},     {CardField::phone1, 20, 24}, {CardField::phone2, 21, 24},
    {CardField::note, 23, 9}};

}  // namespace

// With six columns to fill, 12345 in print format is seven characters with its two blanks, and
// loses the last one.
std::string cardNumberText(int number) {
  constexpr auto width = static_cast<std::size_t>(cardLineWidth - layoutOf(CardField::name).width);
  std::string text = printFormat(number);
  if (text.size() > width) text.pop_back();
  text.resize(width, ' ');
  return text;
}

void showCard(Program& program) {
  Host& host = program.host;
  setColour(host, 14, 1);
  printAt(host, 15, 12, program.card.name() + cardNumberText(program.currentCard));
  // Wide enough for every count, so a file with fewer cards leaves no digit of the last one.
  std::string count = "CARDS: " + printFormat(program.cardCount) + " ";
  count.resize(15, ' ');
  printAt(host, 1, 35, count);
  // Cut at the screen edge, so a long name cannot run into the status row, and filled to it,
  // so a shorter name clears a longer one.
  std::string fileName = upperAscii(program.cardFileName);
  fileName.resize(fileNameWidth, ' ');
  printAt(host, 24, 63, fileName);
  for (const FieldPlace& f : shownBelowName) printAt(host, f.row, f.col, program.card.get(f.field));
  if (program.cardCount == 1) return;

  program.cardCount = program.cardFile.countCards();
  // Seven cards are in view at most, the front one and six behind. With no cards this is -1, so
  // the loop is skipped and its remainder never divides by zero.
  const int stacked = program.cardCount < 8 ? program.cardCount - 1 : 6;
  setColour(host, 10, 1);
  for (int k = 1; k <= stacked; ++k) {
    // Wraps past the last card: with 10 cards and card 9 in front, k = 1 gives card 10 and k = 2
    // gives card 1.
    int n = (program.currentCard - 1 + k) % program.cardCount + 1;
    CardRecord behind = program.cardFile.readCard(n);
    printAt(host, 15 - 2 * k, 12 + 2 * k, behind.name() + cardNumberText(n));
  }
  program.card = program.cardFile.readCard(program.currentCard);
}

void refreshStatus(Program& program) {
  Host& host = program.host;
  setColour(host, 13, 1);
  printAt(host, 1, 2, host.clock.dateText());
  printAt(host, 1, 71, host.clock.timeText());
  ShiftState& shift = host.keyboard.shift();
  printAt(host, 25, 72, shift.capsLock ? "CAPS" : "    ");
  printAt(host, 25, 77, shift.insert ? "INS" : "   ");
  printAt(host, 25, 68, shift.numLock ? "NUM" : "   ");
  shift.scrollLock = false;
  // Column 44 is the name's column 12 plus its 32 characters, so this overwrites just the number.
  if (program.card.hasNote()) {
    printAt(host, 15, 44, cardNumberText(program.currentCard), 12, 1);
    setColour(host, 14, 1);
  }
  host.video.showCursor(false);
}

// The places must match those in showCard, which draws fewer lines when fewer cards are left and
// does not clear the rest.
void eraseStack(Program& program) {
  for (int k = 1; k <= 6; ++k)
    printAt(program.host, 15 - 2 * k, 12 + 2 * k, std::string(cardLineWidth, ' '));
}

}  // namespace wren
