// Drawing and keyboard primitives every screen is built from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/cell_image.h"

namespace wren {

struct Host;

// Sets the current colour: foreground 0..31 (16 and up blink), background 0..15.
void setColour(Host& host, int fg, int bg);
// Prints text as glyphs at a position of the drawing page in the current colour.
void printAt(Host& host, int row, int col, std::string_view text);
// As printAt, in a colour.
void printAt(Host& host, int row, int col, std::string_view text, int fg, int bg);
// A number in print format: a space (or minus sign), the digits, one trailing space.
std::string printFormat(long long number);

// A double-line frame with its inside filled with spaces, on the drawing page.
void drawFrame(Host& host, int top, int left, int bottom, int right);
void pause(Host& host, double seconds);
// Moves a rectangle of the visible page up (lines > 0), down (lines < 0) or blanks it (0).
void scrollWindow(Host& host, int top, int left, int bottom, int right, int lines, int attribute);
// Writes a text into consecutive cells of an image from cell number `cell`; nothing when a
// colour is 16 or more or the text does not fit.
void writeCells(CellImage& image, std::string_view text, int fg, int bg, int cell);
// Copies a rectangle of the visible page into an image. On a bad rectangle nothing is copied
// and the image's first byte is 0.
void getRegion(Host& host, int top, int left, int bottom, int right, CellImage& image);
// Copies an image into a rectangle of the visible page; on a bad rectangle nothing is copied
// and the image's first byte becomes 0.
void putRegion(Host& host, int top, int left, int bottom, int right, CellImage& image);
// Waits for a key: its byte, or 0 and then the scan code for an extended key.
std::uint8_t readRawKey(Host& host);

}  // namespace wren
