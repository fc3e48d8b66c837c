#include "platform/terminal/tty_mode.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/write_all.h"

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

bool writeToTerminal(int fd, std::string_view bytes) {
  // Someone may have made the descriptor non-blocking; a terminal that takes nothing for a
  // second is taken to be gone.
  return writeAll(fd, bytes, {.stallMs = 1000}).complete();
}

}  // namespace wren
