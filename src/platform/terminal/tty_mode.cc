#include "platform/terminal/tty_mode.h"

#include <errno.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace wren {

termios rawModeOf(const termios& cooked) {
  termios raw = cooked;
  // BRKINT off too: a break on a serial console would otherwise raise SIGINT.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // The program waits in poll(); a read only takes what is already there.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalSize terminalSize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  return {ws.ws_row, ws.ws_col};
}

LockLights lockLights(int fd) {
  // KDGKBLED gives the lock flags themselves; KDGETLED the lights, which are the same
  // unless someone set the lights by hand, and works on some consoles where the first fails.
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) != 0 && ioctl(fd, KDGETLED, &flags) != 0) return {};
  return {true, (flags & LED_CAP) != 0, (flags & LED_NUM) != 0};
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the descriptor non-blocking; wait until the terminal takes more.
      pollfd p{fd, POLLOUT, 0};
      int ready = poll(&p, 1, 1000);
      if (ready == 0 || (ready < 0 && errno != EINTR)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace wren
