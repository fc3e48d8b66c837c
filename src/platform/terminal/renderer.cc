#include "platform/terminal/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>

#include "platform/cp437.h"
#include "platform/terminal/cursor_moves.h"
#include "platform/terminal/line_scroll.h"
#include "platform/terminal/sgr.h"

namespace wren {

namespace {

enum CursorShape { underlineCursor, barCursor, blockCursor };

// The PC's cursor is a range of scan lines; terminals offer three shapes, so the height
// decides: one line is an underline, a short range a thin bar, a tall one a block.
CursorShape shapeOf(const Cursor& cursor) {
  const int height = cursor.stopLine - cursor.startLine;
  if (height == 0) return underlineCursor;
  // A start below the stop wraps round the cell on a VGA and covers most of it.
  if (height < 0 || height >= 4) return blockCursor;
  return barCursor;
}

void appendCursorShape(std::string& out, CursorShape shape, bool linuxConsole) {
  if (linuxConsole) {
    // The console ignores DECSCUSR (and would print its final byte); it has its own
    // CSI ? n c with 2 underline, 3 lower third, 6 full block.
    static constexpr const char* console[] = {"\x1b[?2c", "\x1b[?3c", "\x1b[?6c"};
    out += console[shape];
    return;
  }
  static constexpr const char* decscusr[] = {"\x1b[4 q", "\x1b[6 q", "\x1b[2 q"};
  out += decscusr[shape];
}

// Puts the terminal in a known state whatever another program left: plain rendition, ASCII
// in G0, no scrolling margins, no auto-wrap (so the bottom right cell never scrolls), clear.
void appendReset(std::string& out) { out += "\x1b[0m\x1b(B\x1b[r\x1b[?7l\x1b[H\x1b[2J"; }

int utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3; }

std::size_t indexOf(int row, int col) {
  return static_cast<std::size_t>((row - 1) * screenCols + (col - 1));
}

std::string renderNotice(TerminalModel& shown, const RenderOptions& options) {
  if (!shown.known && shown.noticeRows == options.rows && shown.noticeCols == options.cols)
    return {};
  shown.forget();
  shown.noticeRows = options.rows;
  shown.noticeCols = options.cols;

  const std::string text = "Wrenfold needs a terminal of at least 80 x 25; this one is " +
                           std::to_string(options.cols) + " x " + std::to_string(options.rows) +
                           ".";
  std::string out;
  appendReset(out);
  out += "\x1b[?25l";
  // Broken at spaces to the width, as many lines as fit; auto-wrap is off, so a word longer
  // than the width is cut by the terminal.
  const std::size_t width = static_cast<std::size_t>(std::max(options.cols, 1));
  std::size_t pos = 0;
  for (int line = 0; line < std::max(options.rows, 1) && pos < text.size(); ++line) {
    std::size_t end = text.size();
    if (end - pos > width) {
      std::size_t space = text.rfind(' ', pos + width);
      end = space != std::string::npos && space > pos ? space : pos + width;
    }
    if (line > 0) out += "\r\n";
    out.append(text, pos, end - pos);
    pos = end;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  return out;
}

// CSI C, the shortest forward move; CR and the absolute moves are longer.
constexpr int shortestMoveAlongARow = 3;

// The first column from `col` on where the two pages differ in `row`, or one past the last.
// Four cells are compared a step: a row that changed often changed in a few places only.
int nextDifference(const Page& a, const Page& b, int row, int col) {
  static_assert(sizeof(Cell) == 2);
  const auto* x = reinterpret_cast<const unsigned char*>(&a[indexOf(row, 1)]);
  const auto* y = reinterpret_cast<const unsigned char*>(&b[indexOf(row, 1)]);
  auto c = static_cast<std::size_t>(col - 1);
  for (; c + 4 <= screenCols; c += 4) {
    std::uint64_t u, v;
    std::memcpy(&u, x + 2 * c, sizeof u);
    std::memcpy(&v, y + 2 * c, sizeof v);
    if (u != v) {
      // The first byte in memory is the lowest one on a little-endian machine.
      const int bit = std::endian::native == std::endian::little ? __builtin_ctzll(u ^ v)
                                                                  : __builtin_clzll(u ^ v);
      return static_cast<int>(c) + bit / 16 + 1;
    }
  }
  for (; c < screenCols; ++c)
    if (a[indexOf(row, 1) + c] != b[indexOf(row, 1) + c]) break;
  return static_cast<int>(c) + 1;
}

// Draws the cells of `page` that differ from what the terminal shows, left to right and top
// to bottom, tracking the terminal's cursor and rendition.
class FrameWriter {
 public:
  FrameWriter(TerminalModel& shown, const RenderOptions& options, std::string& out)
      : shown_(shown), options_(options), out_(out) {}

  void drawChanges(const Page& page, bool everything) {
    // Most frames only move the cursor.
    if (!everything && std::memcmp(shown_.cells.data(), page.data(), sizeof page) == 0) return;
    bool redraw[screenRows + 1] = {};
    if (!everything) scrollRows(page, redraw);
    for (int row = 1; row <= screenRows; ++row) {
      const bool wholeRow = everything || redraw[row];
      if (!wholeRow && std::memcmp(&shown_.cells[indexOf(row, 1)], &page[indexOf(row, 1)],
                                   sizeof(Cell) * screenCols) == 0)
        continue;
      for (int col = 1; col <= screenCols; ++col) {
        if (!wholeRow) {
          col = nextDifference(shown_.cells, page, row, col);
          if (col > screenCols) break;
        }
        const std::size_t i = indexOf(row, col);
        moveTo(row, col);
        put(page[i], col);
        shown_.cells[i] = page[i];
      }
    }
  }

 private:
  // Lets the terminal move rows it already shows; the rows it blanks are drawn whole.
  void scrollRows(const Page& page, bool* redraw) {
    const LineScroll scroll = findLineScroll(shown_.cells, page);
    if (!scroll.any()) return;
    appendLineScroll(out_, scroll);
    applyLineScroll(shown_.cells, scroll);
    shown_.cursorRow = 0;
    shown_.cursorCol = 0;
    for (int row = scroll.exposedFirst(); row <= scroll.exposedLast(); ++row) redraw[row] = true;
  }

  // Goes to a cell, printing the unchanged cells on the way when that is shorter than a move.
  void moveTo(int row, int col) {
    if (shown_.cursorRow == row && shown_.cursorCol == col) return;
    const bool forwardOnRow = shown_.cursorRow == row && shown_.cursorCol != 0 && shown_.cursorCol < col;
    const int reprint = forwardOnRow ? reprintCost(row, shown_.cursorCol, col) : 0;
    // No move along a row is shorter than three bytes, so a short reprint needs no move
    // worked out to compare it with: text with every other cell changed asks for that often.
    if (!forwardOnRow || reprint > shortestMoveAlongARow) {
      scratch_.clear();
      appendCursorMove(scratch_, shown_.cursorRow, shown_.cursorCol, row, col);
    }
    if (forwardOnRow &&
        (reprint <= shortestMoveAlongARow || reprint <= static_cast<int>(scratch_.size()))) {
      for (int c = shown_.cursorCol; c < col; ++c) put(shown_.cells[indexOf(row, c)], c);
      return;
    }
    out_ += scratch_;
    shown_.cursorRow = row;
    shown_.cursorCol = col;
  }

  // Bytes for printing the cells from..to-1 again, or more than any move when their
  // rendition differs from the current one.
  int reprintCost(int row, int from, int to) const {
    int cost = 0;
    for (int c = from; c < to; ++c) {
      const Cell cell = shown_.cells[indexOf(row, c)];
      if (cell.attr != shown_.rendition) return 1000;
      cost += utf8Length(cp437ToUnicode(cell.ch));
    }
    return cost;
  }

  void put(Cell cell, int col) {
    appendAttributeChange(out_, shown_.rendition, cell.attr, options_.trueColour);
    shown_.rendition = cell.attr;
    appendUtf8(out_, cp437ToUnicode(cell.ch));
    // In the last column the cursor stays put with auto-wrap off, or waits to wrap with it
    // on; either way only an absolute move or CR is safe next.
    shown_.cursorCol = col < options_.cols ? col + 1 : 0;
  }

  TerminalModel& shown_;
  const RenderOptions& options_;
  std::string& out_;
  std::string scratch_;
};

void placeCursor(TerminalModel& shown, const Cursor& cursor, const RenderOptions& options,
                 std::string& out) {
  if (!cursor.visible) {
    if (shown.cursorShown != 0) out += "\x1b[?25l";
    shown.cursorShown = 0;
    return;
  }
  const int row = std::clamp(cursor.row, 1, screenRows);
  const int col = std::clamp(cursor.col, 1, screenCols);
  appendCursorMove(out, shown.cursorRow, shown.cursorCol, row, col);
  shown.cursorRow = row;
  shown.cursorCol = col;
  const CursorShape shape = shapeOf(cursor);
  if (shown.cursorShape != shape) appendCursorShape(out, shape, options.linuxConsole);
  shown.cursorShape = shape;
  if (shown.cursorShown != 1) out += "\x1b[?25h";
  shown.cursorShown = 1;
}

}  // namespace

std::string renderFrame(TerminalModel& shown, const Page& page, const Cursor& cursor,
                        const RenderOptions& options) {
  if (options.rows < screenRows || options.cols < screenCols) return renderNotice(shown, options);

  std::string out;
  const bool everything = !shown.known || shown.rows != options.rows || shown.cols != options.cols;
  if (everything) {
    const int cursorShown = shown.known ? shown.cursorShown : -1;
    const int cursorShape = shown.known ? shown.cursorShape : -1;
    shown.forget();
    shown.cursorShown = cursorShown;
    shown.cursorShape = cursorShape;
    appendReset(out);
    shown.rows = options.rows;
    shown.cols = options.cols;
    shown.cursorRow = 1;
    shown.cursorCol = 1;
    shown.rendition = sgrDefault;
  }
  FrameWriter(shown, options, out).drawChanges(page, everything);
  placeCursor(shown, cursor, options, out);
  shown.known = true;
  return out;
}

}  // namespace wren
