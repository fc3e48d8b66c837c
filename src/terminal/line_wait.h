// Waiting in the terminal's loops that watch the line as well as the keyboard.
#pragma once

#include "platform/terminal/key.h"

namespace wren {

struct Host;

// Sleeps in the kernel until a key comes or the line brings something (bytes, a change of
// carrier); the key, or none for the line.
Key waitForKeyOrLine(Host& host);
// The same, waking by `seconds` at the latest, for a loop with something due then.
Key waitForKeyOrLine(Host& host, double seconds);

}  // namespace wren
