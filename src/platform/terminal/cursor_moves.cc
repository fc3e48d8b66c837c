/*
 * Moves the cursor by counting the bytes of three routes and emitting the cheapest: an absolute
 * position, CR LF pairs with a forward move, or a vertical move plus the best way across. The cost
 * functions mirror the append functions byte for byte, so a change to one needs the same change in
 * the other. An unknown row leaves only the absolute route.
 */
#include "platform/terminal/cursor_moves.h"

namespace wren {

namespace {

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Writes at most three digits, so n must lie in 0 to 999.
void appendNumber(std::string& out, int n) {
  if (n >= 100) out += static_cast<char>('0' + n / 100);
  if (n >= 10) out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

// CSI n X, where a count of 1 is the default and left out.
int relativeCost(int n) { return n == 0 ? 0 : 3 + (n > 1 ? digits(n) : 0); }

void appendRelative(std::string& out, int n, char final) {
  if (n == 0) return;
  out += "\x1b[";
  if (n > 1) appendNumber(out, n);
  out += final;
}

// Parameters equal to 1 are dropped where possible: home takes 3 bytes, row 5 column 1 takes 4,
// row 1 column 9 takes 6.
int absoluteCost(int row, int col) {
  if (col == 1) return row == 1 ? 3 : 3 + digits(row);
  return 4 + digits(row) + digits(col);
}

void appendAbsolute(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 1 || col != 1) appendNumber(out, row);
  if (col != 1) {
    out += ';';
    appendNumber(out, col);
  }
  out += 'H';
}

// Ways of reaching a column on the current row.
enum class Across { stay, forward, back, backspaces, carriageReturn };

struct AcrossMove {
  Across how = Across::stay;
  int cost = 0;
};

AcrossMove cheapestAcross(int fromCol, int col) {
  // CR, then forward from column 1: works even where the column is unknown.
  AcrossMove best{Across::carriageReturn, 1 + relativeCost(col - 1)};
  if (fromCol == 0) return best;
  if (col == fromCol) return {Across::stay, 0};
  if (col > fromCol) {
    int cost = relativeCost(col - fromCol);
    if (cost < best.cost) best = {Across::forward, cost};
  } else {
    // From column 10 to 8, CR and forward cost 5, two backspaces 2 and CSI 2 D 4, so backspaces
    // win.
    int n = fromCol - col;
    if (n < best.cost) best = {Across::backspaces, n};
    int cost = relativeCost(n);
    if (cost < best.cost) best = {Across::back, cost};
  }
  return best;
}

void appendAcross(std::string& out, AcrossMove move, int fromCol, int col) {
  switch (move.how) {
    case Across::stay:
      break;
    case Across::forward:
      appendRelative(out, col - fromCol, 'C');
      break;
    case Across::back:
      appendRelative(out, fromCol - col, 'D');
      break;
    case Across::backspaces:
      out.append(static_cast<std::size_t>(fromCol - col), '\b');
      break;
    case Across::carriageReturn:
      out += '\r';
      appendRelative(out, col - 1, 'C');
      break;
  }
}

}  // namespace

void appendCursorMove(std::string& out, int fromRow, int fromCol, int row, int col) {
  if (fromRow == row && fromCol == col) return;
  const int absolute = absoluteCost(row, col);
  if (fromRow == 0) return appendAbsolute(out, row, col);

  // When the target is not below, the line feed cost is set one above the absolute cost, so that
  // route can't be chosen.
  const int down = row - fromRow;
  // CR LF pairs go down and to column 1 at once; CUD and CUU keep the column.
  const int lineFeeds = down > 0 ? 2 * down + relativeCost(col - 1) : absolute + 1;
  const AcrossMove across = cheapestAcross(fromCol, col);
  const int upDown = relativeCost(down > 0 ? down : -down) + across.cost;

  // Ties go to the absolute move. From (3,5) to (4,1) it costs 4 against 2 for one CR LF, so the
  // line feed wins.
  if (absolute <= lineFeeds && absolute <= upDown) return appendAbsolute(out, row, col);
  if (lineFeeds < upDown) {
    for (int i = 0; i < down; ++i) out += "\r\n";
    appendRelative(out, col - 1, 'C');
    return;
  }
  if (down > 0) appendRelative(out, down, 'B');
  if (down < 0) appendRelative(out, -down, 'A');
  appendAcross(out, across, fromCol, col);
}

}  // namespace wren
