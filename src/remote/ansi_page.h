// The demo system's ANSI page: a menu drawn with colours and the box glyphs of code page 437,
// as the boards of the day greeted callers whose terminal read ANSI.
#pragma once

#include <string>

namespace wren {

// The page's bytes: it clears the screen, draws in rows 1 to 12 and leaves the cursor at the
// start of row 13 in the plain rendition.
std::string ansiRemotePage();

}  // namespace wren
