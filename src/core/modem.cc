#include "core/modem.h"

#include "platform/host.h"
#include "platform/serial_line.h"

namespace wren {

void sendToModem(Host& host, const std::string& text) {
  for (char c : text) {
    host.pause(0.01);
    host.serial.write(std::string(1, c));
  }
}

bool modemCallUp(Host& host) { return host.serial.carrierTellsCall() && host.serial.carrier(); }

void hangUpModem(Host& host) {
  if (modemCallUp(host)) {
    // Over the guard time of a modem's factory settings (S12, one second), either side.
    constexpr double guard = 1.2;
    host.pause(guard);
    sendToModem(host, "+++");
    host.pause(guard);
  }
  sendToModem(host, "ATH0\r");
}

std::string cardFilePortDescription(const std::string& comPort) {
  return "COM" + comPort + ":1200,N,8,1,CS5000,CD,DS";
}

}  // namespace wren
