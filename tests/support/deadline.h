// Deadlines in real time for the tests' waits on sockets and ptys.
#pragma once

#include <chrono>

namespace wren::test {

using SteadyClock = std::chrono::steady_clock;

inline SteadyClock::time_point after(double seconds) {
  return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(seconds));
}

// What is left until the deadline, for poll(); 0 once it has passed.
inline int millisecondsUntil(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace wren::test
