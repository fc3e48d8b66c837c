// dat2wfl: converts a card file of the old 151-byte layout into the 208-byte layout.
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "convert/converter.h"
#include "platform/cp437.h"
#include "platform/host_terminal.h"

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("dat2wfl: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  wren::Host host(wren::Clock::real());
  wren::HostTerminal terminal;
  host.display = &terminal;
  host.keySource = &terminal;
  try {
    terminal.start();
    wren::convertCardFile(host);
  } catch (const std::exception& e) {
    terminal.stop();
    // The message may carry the typed file name; its bytes reach the terminal only as glyphs.
    std::fprintf(stderr, "dat2wfl: %s\n", wren::cp437ToUtf8(e.what()).c_str());
    return 1;
  }
  terminal.stop();
  return 0;
}
