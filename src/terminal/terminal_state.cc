#include "terminal/terminal_state.h"

#include "platform/line/serial.h"

namespace wren {

bool callIsUp(Terminal& t) {
  SerialPort& port = t.host.serial;
  if (!port.carrier()) return false;
  return port.carrierTellsCall() || t.onLine;
}

}  // namespace wren
