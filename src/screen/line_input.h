// One line of keyboard input typed after a prompt, echoed where the cursor stands.
#pragma once

#include <string>
#include <string_view>

namespace wren {

struct Host;

// Reads until Enter. Printable characters are echoed and kept (up to maxLength), Backspace
// takes the last one back; other keys are ignored. The characters in `refused` are turned
// away with a short tone.
std::string readLine(Host& host, int maxLength, std::string_view refused = {});

// As readLine, in a field of `width` columns from the cursor: a line longer than the field
// scrolls inside it, its end in view with the cursor after it, so nothing beyond the field
// is ever written.
std::string readLineInField(Host& host, int maxLength, int width, std::string_view refused = {});

}  // namespace wren
