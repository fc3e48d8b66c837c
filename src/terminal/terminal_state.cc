/*
 * Ties a terminal run to its program's host and decides from the port whether a call is up.
 */
#include "terminal/terminal_state.h"

#include <utility>

#include "core/program.h"
#include "platform/host.h"
#include "platform/serial_line.h"

namespace wren {

// ansiScreen's initialiser reads host, so host must stay declared before it.
Terminal::Terminal(Program& p, TerminalParameters params)
    : program(p), host(p.host), call(std::move(params)) {}

bool callIsUp(Terminal& t) {
  SerialLine& port = t.host.serial;
  if (!port.carrier()) return false;
  return port.carrierTellsCall() || t.onLine;
}

}  // namespace wren
