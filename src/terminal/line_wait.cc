#include "terminal/line_wait.h"

namespace wren {

Key waitForKeyOrLine(Host& host) { return host.pollKey(); }

}  // namespace wren
