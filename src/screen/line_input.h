// One line of keyboard input typed after a prompt, echoed where the cursor stands.
#pragma once

#include <string>

#include "platform/host.h"

namespace wren {

// Reads until Enter. Printable characters are echoed and kept (up to maxLength), Backspace
// takes the last one back; other keys are ignored.
std::string readLine(Host& host, int maxLength);

}  // namespace wren
