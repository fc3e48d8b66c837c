// The host terminal for the benchmarks that time Farwire's drawing: a raw pseudo-terminal and a
// reader on its master side that takes everything the program writes to it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <thread>

namespace wren::bench {

// A raw pseudo-terminal pair.
struct Pty {
  Pty() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  int master = -1, slave = -1;
};

inline void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
}

// The host terminal's side: a reader that takes everything the program writes to the pty.
struct Screen {
  Screen() {
    drainer = std::thread([this] {
      char buffer[65536];
      for (;;) {
        pollfd p{pty.master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
          if (done) return;
          continue;
        }
        const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
        if (n > 0) shown += static_cast<std::size_t>(n);
      }
    });
  }
  // Waits until the terminal has taken all that was written to it.
  void finish(std::size_t written) {
    while (shown.load() < written) std::this_thread::yield();
    done = true;
    drainer.join();
  }
  Pty pty;
  std::thread drainer;
  std::atomic<std::size_t> shown{0};
  std::atomic<bool> done{false};
};

}  // namespace wren::bench
