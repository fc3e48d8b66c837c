// The serial port: COM1 and COM2 are host devices named by WRENFOLD_COM1 and WRENFOLD_COM2.
#pragma once

#include <string>

namespace wren {

// A port description such as "COM1:1200,N,8,1,CS5000,CD,DS".
struct PortDescription {
  int port = 1;
  int speed = 1200;
  char parity = 'N';  // N, E, O, M or S
  int dataBits = 8;
  int stopBits = 1;
  int ctsTimeoutMs = 1000;
};

// Parses a description; a malformed one raises error 52 (bad file name or number) or 5
// (illegal function call) as the old port driver did.
PortDescription parsePortDescription(const std::string& text);

class SerialPort {
 public:
  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort();

  // Opens the device named for the port; error 68 when none is named or it is missing,
  // error 24 when Clear To Send does not come within the description's time-out.
  void open(const PortDescription& description);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& deviceName() const { return device_; }

  // Writes bytes, waiting for Clear To Send as the description says; a closed port is error 52.
  void write(const std::string& bytes);
  // Number of received bytes waiting.
  int bytesWaiting();
  // Everything received and waiting, without waiting for more.
  std::string readWaiting();
  // Carrier Detect; a device without modem lines has carrier while its other side is open.
  bool carrier();

 private:
  bool clearToSend();
  void waitClearToSend();

  int fd_ = -1;
  std::string device_;
  PortDescription description_;
  bool hasModemLines_ = false;
  std::string pending_;
};

}  // namespace wren
