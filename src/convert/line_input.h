// The one line of typed input the converter asks for.
#pragma once

#include <cstddef>
#include <string>

namespace wren {

struct Host;

// Reads a line typed at the cursor, echoing it as it comes: Backspace takes back the last
// character, Esc the whole line, Enter ends it and moves the cursor to the next row. Other
// control keys are ignored, and so is typing beyond maxLength.
std::string readLine(Host& host, std::size_t maxLength = 255);

}  // namespace wren
