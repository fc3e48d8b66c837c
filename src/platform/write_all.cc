#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace wren {

namespace {

using SteadyClock = std::chrono::steady_clock;

int millisecondsSince(SteadyClock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

}  // namespace

WriteResult writeAll(int fd, std::string_view bytes, const WritePolicy& policy) {
  WriteResult result;
  auto lastProgress = SteadyClock::now();
  while (result.written < bytes.size()) {
    if (policy.beforeEach) policy.beforeEach();
    const char* data = bytes.data() + result.written;
    const std::size_t size = bytes.size() - result.written;
    const ssize_t n =
        policy.offset < 0
            ? ::write(fd, data, size)
            : ::pwrite(fd, data, size, static_cast<off_t>(policy.offset) +
                                            static_cast<off_t>(result.written));
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
      lastProgress = SteadyClock::now();
      continue;
    }
    if (n == 0) {
      result.error = ENOSPC;
      result.wroteNothing = true;
      return result;
    }
    if (errno == EINTR) {
      if (policy.stop && policy.stop->load()) {
        result.error = EINTR;
        return result;
      }
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      result.error = errno;
      return result;
    }
    if (policy.stallMs == 0) {
      result.error = EAGAIN;
      return result;
    }
    int waitMs = -1;
    if (policy.stallMs > 0) {
      waitMs = policy.stallMs - millisecondsSince(lastProgress);
      if (waitMs <= 0) {
        result.error = ETIMEDOUT;
        return result;
      }
    }
    if (policy.retryPauseMs > 0) {
      ::poll(nullptr, 0, waitMs < 0 ? policy.retryPauseMs : std::min(waitMs, policy.retryPauseMs));
    } else {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, waitMs);
    }
  }
  return result;
}

}  // namespace wren
