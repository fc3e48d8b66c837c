#include "terminal/line_wait.h"

#include <algorithm>

#include "platform/host.h"

namespace wren {

namespace {

// Long enough that an idle call costs nothing; the line's news ends the wait at once.
constexpr double longestWait = 1.0;

}  // namespace

Key waitForKeyOrLine(Host& host) { return waitForKeyOrLine(host, longestWait); }

Key waitForKeyOrLine(Host& host, double seconds) {
  if (host.waitForKeyOrLine(std::min(seconds, longestWait)) != Host::Woke::key)
    return Key::none();
  return host.pollKey();
}

}  // namespace wren
