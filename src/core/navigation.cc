/*
 * Main screen commands that step through the cards in a ring or jump to either end, and one that
 * switches the keys display. Each movement command checks that the card file is open and holds
 * enough cards, works out a number from 1 to cardCount, and leaves the reading and drawing to
 * moveTo. All return Next::dispatch, so the remaining table entries still see the key.
 */
#include "core/navigation.h"

#include "core/main_screen.h"
#include "core/program.h"
#include "screen/primitives.h"

namespace wren {

namespace {

// The buffer is filled before showCard, which draws the front card from it. A lone card is neither
// read nor drawn again.
Next moveTo(Program& program, int card) {
  program.currentCard = card;
  if (program.cardCount != 1) {
    program.card = program.cardFile.readCard(program.currentCard);
    showCard(program);
  }
  return Next::dispatch;
}

}  // namespace

Next nextCard(Program& program, Key&) {
  program.cardFile.requireOpen();
  if (program.cardCount < 1) return Next::dispatch;
  int n = program.currentCard + 1;
  return moveTo(program, n > program.cardCount ? 1 : n);
}

Next previousCard(Program& program, Key&) {
  program.cardFile.requireOpen();
  if (program.cardCount < 1) return Next::dispatch;
  int n = program.currentCard - 1;
  return moveTo(program, n < 1 ? program.cardCount : n);
}

// With at least eight cards one subtraction is enough: from card 6 of 10, 13 becomes 3.
Next sevenCardsOn(Program& program, Key&) {
  program.cardFile.requireOpen();
  if (program.cardCount < 8) return Next::dispatch;
  int n = program.currentCard + 7;
  return moveTo(program, n > program.cardCount ? n - program.cardCount : n);
}

Next sevenCardsBack(Program& program, Key&) {
  program.cardFile.requireOpen();
  if (program.cardCount < 8) return Next::dispatch;
  int n = program.currentCard - 7;
  return moveTo(program, n < 1 ? n + program.cardCount : n);
}

Next firstCard(Program& program, Key&) {
  program.cardFile.requireOpen();
  if (program.cardCount < 1) return Next::dispatch;
  return moveTo(program, 1);
}

Next lastCard(Program& program, Key&) {
  program.cardFile.requireOpen();
  if (program.cardCount < 1) return Next::dispatch;
  return moveTo(program, program.cardCount);
}

// Switching off blanks the fields at once; switching on only sets the flag and draws nothing.
// refreshStatus does not test the flag itself.
Next toggleKeysDisplay(Program& program, Key&) {
  Host& host = program.host;
  setColour(host, 14, 1);
  if (program.keysDisplay) {
    program.keysDisplay = false;
    printAt(host, 1, 2, std::string(10, ' '));
    printAt(host, 1, 71, std::string(9, ' '));
    printAt(host, 25, 58, std::string(22, ' '));
  } else {
    program.keysDisplay = true;
  }
  return Next::dispatch;
}

}  // namespace wren
