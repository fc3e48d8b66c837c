#include "terminal/terminal_state.h"

#include <utility>

#include "core/program.h"
#include "platform/host.h"
#include "platform/line/serial.h"

namespace wren {

Terminal::Terminal(Program& p, TerminalParameters params)
    : program(p), host(p.host), call(std::move(params)) {}

bool callIsUp(Terminal& t) {
  SerialPort& port = t.host.serial;
  if (!port.carrier()) return false;
  return port.carrierTellsCall() || t.onLine;
}

}  // namespace wren
