// Waiting in the terminal's loops that watch the line as well as the keyboard.
#pragma once

#include "platform/host.h"

namespace wren {

// A key if one comes within a short wait in the kernel, else none.
Key waitForKeyOrLine(Host& host);

}  // namespace wren
