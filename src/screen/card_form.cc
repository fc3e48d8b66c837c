#include "screen/card_form.h"

#include <string>

#include "screen/primitives.h"

namespace wren {

namespace {

constexpr int cardsInStack = 7;
constexpr char horizontal = '\xC4';
constexpr char vertical = '\xB3';

// Card k (0 the front card) sits two rows up and two columns right of the card before it.
constexpr int topRow(int k) { return 14 - 2 * k; }
constexpr int bottomRow(int k) { return 24 - 2 * k; }
constexpr int leftCol(int k) { return 1 + 2 * k; }
constexpr int rightCol(int k) { return 50 + 2 * k; }

void put(Host& host, int row, int col, char glyph) {
  printAt(host, row, col, std::string(1, glyph));
}

// The frame lines of the stack; the cards behind show only where the card in front leaves
// them uncovered, and the later glyphs mend the joins the earlier lines cross.
void drawStack(Host& host) {
  const std::string edge(49, horizontal);
  printAt(host, bottomRow(0), 2, edge);
  for (int k = 0; k < cardsInStack; ++k) printAt(host, topRow(k), leftCol(k) + 1, edge);
  for (int k = 1; k < cardsInStack; ++k) put(host, topRow(k - 1), leftCol(k), '\xC1');
  for (int row = topRow(0) + 1; row < bottomRow(0); ++row) put(host, row, leftCol(0), vertical);
  for (int k = 0; k < cardsInStack; ++k)
    for (int row = topRow(k) + 1; row < bottomRow(k); ++row) put(host, row, rightCol(k), vertical);
  put(host, bottomRow(0), leftCol(0), '\xC0');
  for (int k = 0; k < cardsInStack; ++k) {
    put(host, topRow(k), rightCol(k), '\xBF');
    put(host, topRow(k), leftCol(k), '\xDA');
  }
  for (int k = 1; k < cardsInStack; ++k) put(host, topRow(k) + 1, leftCol(k), vertical);
  for (int k = 1; k < cardsInStack; ++k) put(host, bottomRow(k), rightCol(k) - 1, horizontal);
  for (int k = 0; k < cardsInStack; ++k) put(host, bottomRow(k), rightCol(k), '\xD9');
  for (int k = 1; k < cardsInStack; ++k) put(host, bottomRow(k), rightCol(k) - 2, '\xC3');
}

void drawLabels(Host& host) {
  setColour(host, 11, 1);
  printAt(host, 15, 6, "Name:");
  printAt(host, 16, 3, "Address:");
  printAt(host, 17, 6, "City:");
  printAt(host, 18, 5, "State:");
  printAt(host, 19, 7, "Zip:");
  setColour(host, 13, 1);
  printAt(host, 20, 5, "Phone:");
  printAt(host, 20, 18, "Num1 ");
  printAt(host, 21, 18, "Num2 ");
  setColour(host, 11, 1);
  printAt(host, 23, 3, "Note:");
  // Each card behind shows its name line just below its top edge.
  setColour(host, 10, 1);
  for (int k = 1; k < cardsInStack; ++k) printAt(host, topRow(k) + 1, leftCol(k) + 2, "Name:");
  setColour(host, 13, 1);
  printAt(host, 24, 52, "Data File: ");
}

}  // namespace

void drawCardForm(Host& host) {
  setColour(host, 10, 1);
  drawStack(host);
  drawLabels(host);
}

}  // namespace wren
