/*
 * Gives the screens their drawing calls as thin steps over host.video, plus a raw key read. Text
 * and frames go to the drawing page in the current colour, while scrolling and the region copies
 * work on the visible page. An image holds two bytes a cell, character then attribute, row by row.
 */
#include "screen/primitives.h"

#include "platform/host.h"

namespace wren {

void setColour(Host& host, int fg, int bg) { host.video.setColour(fg, bg); }

void printAt(Host& host, int row, int col, std::string_view text) {
  host.video.locate(row, col);
  host.video.print(text);
}

// The colour stays set afterwards, so later prints without a colour use it too.
void printAt(Host& host, int row, int col, std::string_view text, int fg, int bg) {
  setColour(host, fg, bg);
  printAt(host, row, col, text);
}

// For example, 7 gives " 7 " and -12 gives "-12 ".
std::string printFormat(long long number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  return (number < 0 ? "-" : " ") + digits + " ";
}

void drawFrame(Host& host, int top, int left, int bottom, int right) {
  const int w = right - left - 1;
  // Columns 20 to 58 leave 37 inside. A frame too narrow for an inside gets 0, since a negative
  // width would turn into a huge unsigned length.
  const auto inner = static_cast<std::size_t>(w > 0 ? w : 0);
  host.video.showCursor(false);
  printAt(host, top, left, "\xC9" + std::string(inner, '\xCD') + "\xBB");
  for (int row = top + 1; row <= bottom - 1; ++row)
    printAt(host, row, left, "\xBA" + std::string(inner, ' ') + "\xBA");
  printAt(host, bottom, left, "\xC8" + std::string(inner, '\xCD') + "\xBC");
  host.video.showCursor(false);
}

void pause(Host& host, double seconds) { host.pause(seconds); }

void scrollWindow(Host& host, int top, int left, int bottom, int right, int lines, int attribute) {
  host.video.scroll(host.video.visiblePage(), top, left, bottom, right, lines,
                    static_cast<std::uint8_t>(attribute));
}

void writeCells(CellImage& image, std::string_view text, int fg, int bg, int cell) {
  if (fg >= 16 || bg >= 16 || fg < 0 || bg < 0 || cell < 0) return;
  const std::size_t cells = image.size() / 2;
  // The whole text is checked before the first write, so an image never gets part of it.
  if (static_cast<std::size_t>(cell) + text.size() > cells) return;
  // The background takes the high four bits: 15 on 1 gives 31.
  const char attr = static_cast<char>(bg * 16 + fg);
  for (std::size_t i = 0; i < text.size(); ++i) {
    image[2 * (static_cast<std::size_t>(cell) + i)] = text[i];
    image[2 * (static_cast<std::size_t>(cell) + i) + 1] = attr;
  }
}

namespace {

// Rows 2 to 4 and columns 5 to 8 need 3 * 4 * 2 = 24 bytes. A larger image passes too, its tail
// unused.
bool regionFits(int top, int left, int bottom, int right, const CellImage& image) {
  if (top > bottom || left > right) return false;
  if (top < 1 || bottom > screenRows || left < 1 || right > screenCols) return false;
  const auto needed = static_cast<std::size_t>((bottom - top + 1) * (right - left + 1) * 2);
  return needed <= image.size();
}

}  // namespace

void getRegion(Host& host, int top, int left, int bottom, int right, CellImage& image) {
  // Set before the check, so a refused rectangle leaves the mark; a good copy overwrites it with
  // the first character.
  if (!image.empty()) image[0] = '\0';
  if (!regionFits(top, left, bottom, right, image)) return;
  const int width = right - left + 1;
  const int page = host.video.visiblePage();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const Cell& cell = host.video.at(page, r, c);
      // With that rectangle's width of 4, row 3, column 6 starts at byte 2 * (1 * 4 + 1) = 10.
      const auto at = static_cast<std::size_t>(2 * ((r - top) * width + (c - left)));
      image[at] = static_cast<char>(cell.ch);
      image[at + 1] = static_cast<char>(cell.attr);
    }
  }
}

void putRegion(Host& host, int top, int left, int bottom, int right, CellImage& image) {
  if (!regionFits(top, left, bottom, right, image)) {
    if (!image.empty()) image[0] = '\0';
    return;
  }
  const int width = right - left + 1;
  const int page = host.video.visiblePage();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const auto at = static_cast<std::size_t>(2 * ((r - top) * width + (c - left)));
      host.video.at(page, r, c) = Cell{static_cast<std::uint8_t>(image[at]),
                                       static_cast<std::uint8_t>(image[at + 1])};
    }
  }
}

std::uint8_t readRawKey(Host& host) { return host.readRawKey(); }

}  // namespace wren
