#include "terminal/line_wait.h"

namespace wren {

// Sleeps in the kernel until a key or something from the line comes, a quarter of a second at
// most, so the loops' other tests (carrier above all) still run several times a second.
Key waitForKeyOrLine(Host& host) {
  if (host.waitForKeyOrLine(0.25) != Host::Woke::key) return Key();
  return host.pollKey();
}

}  // namespace wren
