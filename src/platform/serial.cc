/*
 * Holds a port that stays closed: opening it raises device unavailable and writing raises bad file
 * name or number, while the queries answer zero, empty or false without touching a device.
 */
#include "platform/serial.h"

#include "platform/error.h"

namespace wren {

PortDescription parsePortDescription(const std::string&) { return {}; }
SerialPort::~SerialPort() { close(); }
void SerialPort::open(const PortDescription&) {
  throw PlatformError(err::deviceUnavailable, "serial port: not built yet");
}
void SerialPort::close() {}
void SerialPort::write(const std::string&) {
  throw PlatformError(err::badFileNameOrNumber, "serial port not open");
}
int SerialPort::bytesWaiting() { return 0; }
std::string SerialPort::readWaiting() { return {}; }
bool SerialPort::carrier() { return false; }
bool SerialPort::clearToSend() { return false; }
void SerialPort::waitClearToSend() {}

}  // namespace wren
