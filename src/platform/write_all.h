// The one loop that writes all of a buffer to a descriptor: files, pipes, the terminal,
// serial devices, printers and the relays of a lent line all go through it, so that each
// treats an interruption, a descriptor that takes nothing now and a peer that stalls alike.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace wren {

// The policy is one for every caller: a signal (EINTR) repeats the write, unless `stop` is
// set; a descriptor that takes nothing now (EAGAIN) is waited on in the kernel (poll for
// POLLOUT) until it takes more; a peer that takes no byte for `stallMs` has stalled and the
// write ends with ETIMEDOUT. A write of nothing (a full device that says no error) ends with
// ENOSPC. What a caller chooses is only how long a stall may be, and the few things below.
struct WritePolicy {
  // Milliseconds without progress before the peer counts as stalled; negative: no limit;
  // 0: do not wait at all, take what the descriptor takes now (for a relay that goes on
  // with other work), ending with EAGAIN.
  int stallMs = -1;
  // For devices whose drivers do not wake a poller when they can take more: instead of poll,
  // a pause of this many milliseconds before looking again.
  int retryPauseMs = 0;
  // Run before every write (a printer's status looked at); it may throw.
  std::function<void()> beforeEach = {};
  // Once set, a signal that interrupts a write ends it (EINTR) instead of repeating it.
  const std::atomic<bool>* stop = nullptr;
  // Where to write (pwrite); negative: at the descriptor's own position (write).
  std::int64_t offset = -1;
};

struct WriteResult {
  std::size_t written = 0;
  // 0 when all was written; otherwise the errno that ended the write.
  int error = 0;
  // The write that ended it returned 0 (error is then ENOSPC).
  bool wroteNothing = false;
  bool complete() const { return error == 0; }
};

WriteResult writeAll(int fd, std::string_view bytes, const WritePolicy& policy = {});

}  // namespace wren
