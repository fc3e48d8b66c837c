// Scrolled text found in a new frame, so the terminal moves the rows it already shows
// instead of being sent them again: the terminal's text view scrolls a line at a time.
#pragma once

#include <string>

#include "platform/terminal/video.h"

namespace wren {

// Rows top..bottom (from 1, full width) move up by `shift` rows (down when negative).
struct LineScroll {
  int top = 0;
  int bottom = 0;
  int shift = 0;
  bool any() const { return shift != 0; }
  // The rows left blank by the move, to be drawn afresh.
  int exposedFirst() const { return shift > 0 ? bottom - shift + 1 : top; }
  int exposedLast() const { return shift > 0 ? bottom : top - shift - 1; }
};

// The scroll that saves the most rows from being sent, if one saves at least two.
LineScroll findLineScroll(const Page& shown, const Page& page);

// The bytes that scroll the rows on the terminal; they leave its cursor position unknown.
void appendLineScroll(std::string& out, const LineScroll& scroll);

// Moves the rows of the model as the terminal moved them.
void applyLineScroll(Page& shown, const LineScroll& scroll);

}  // namespace wren
