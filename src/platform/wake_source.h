// What a wait for keys sleeps on besides the keyboard; the line implements it, so the wait
// needs to know nothing of the line.
#pragma once

#include <poll.h>

#include <vector>

namespace wren {

// Something besides the keyboard that a wait for keys also sleeps on: the serial line, whose
// received bytes should wake the program as a key does.
class WakeSource {
 public:
  virtual ~WakeSource() = default;
  // Appends the descriptors to sleep on; returns the seconds until it wants serviceWake()
  // even if none of them stirs.
  virtual double watch(std::vector<pollfd>& fds) = 0;
  // Takes what woke the wait; true when it brought something the waiter should see now.
  virtual bool serviceWake() = 0;
};

}  // namespace wren
