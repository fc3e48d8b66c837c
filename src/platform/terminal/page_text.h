// A page as lines of plain text, for what a program leaves behind on the user's own screen
// once the alternate screen is gone.
#pragma once

#include <string>

#include "platform/terminal/video.h"

namespace wren {

// The rows of the page down to the last one that is not blank, each without its trailing
// blanks and ended by a newline, in UTF-8. Every byte stands as its PC glyph, so nothing on
// the page can reach the terminal as a control code. An all-blank page gives no text.
std::string pageText(const Page& page);

}  // namespace wren
