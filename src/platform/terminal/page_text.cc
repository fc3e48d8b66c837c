#include "platform/terminal/page_text.h"

#include "platform/cp437.h"

namespace wren {

namespace {

// The zero byte shows as a blank on the PC as well as the space.
bool blank(const Cell& cell) { return cp437ToUnicode(cell.ch) == U' '; }

}  // namespace

std::string pageText(const Page& page) {
  std::string text;
  std::size_t keep = 0;  // the text up to the end of the last row with something on it
  for (int row = 0; row < screenRows; ++row) {
    const Cell* cells = &page[static_cast<std::size_t>(row * screenCols)];
    int end = screenCols;
    while (end > 0 && blank(cells[end - 1])) --end;
    for (int col = 0; col < end; ++col)
      appendUtf8(text, cp437ToUnicode(cells[col].ch));
    text += '\n';
    if (end > 0) keep = text.size();
  }
  text.resize(keep);
  return text;
}

}  // namespace wren
