#include "core/modem.h"

namespace wren {

void sendToModem(Host& host, const std::string& text) {
  for (char c : text) {
    host.pause(0.01);
    host.serial.write(std::string(1, c));
  }
}

std::string cardFilePortDescription(const std::string& comPort) {
  return "COM" + comPort + ":1200,N,8,1,CS5000,CD,DS";
}

}  // namespace wren
