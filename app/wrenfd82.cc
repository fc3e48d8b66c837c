// wrenfd82: the card file, its utilities and the Farwire terminal.
#include <unistd.h>

#include <cstdio>

#include "core/program.h"
#include "platform/terminal/host_terminal.h"
#include "session/main_loop.h"

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("wrenfd82: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  wren::Host host(wren::Clock::real());
  wren::HostTerminal terminal;
  host.display = &terminal;
  host.keySource = &terminal;
  terminal.start();
  wren::Program program(host);
  int status = wren::runWrenfold(program);
  terminal.stop();
  return status;
}
