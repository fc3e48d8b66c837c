// The serial port: COM1 and COM2 are host devices named by WRENFOLD_COM1 and WRENFOLD_COM2.
#pragma once

#include <string>

struct termios;

namespace wren {

// A port description such as "COM1:1200,N,8,1,CS5000,CD,DS". The defaults are those the old
// driver took for an omitted field: 300 bits per second, even parity, 7 data bits, 1 stop bit
// (2 at 110 bits per second and below) and one second for Clear To Send.
struct PortDescription {
  int port = 1;
  int speed = 300;
  char parity = 'E';  // N, E, O, M or S
  int dataBits = 7;
  int stopBits = 1;
  int ctsTimeoutMs = 1000;  // 0: Clear To Send is not tested
};

// Parses "COMn:[speed][,[parity][,[data][,[stop]]]][,option...]". Letter case and blanks around
// a field do not matter; an empty field keeps its default. Options: CS[ms] (no number: 0),
// RS (Clear To Send then defaults to 0), and CD, DS, OP, RB, TB, BIN, ASC, LF, PE, with or
// without a number, which are accepted and ignored. Every mistake raises error 52 (bad file
// name or number), as the old driver did for a description it could not use: a port other
// than 1 or 2, a speed the host line cannot run (75 to 115200), a parity other than
// N, E, O, M, S, data bits other than 5 to 8, stop bits other than 1 or 2, an unknown option,
// a number over 65535, or a positional field after an option.
PortDescription parsePortDescription(const std::string& text);

// Puts the description's speed and framing into line settings: raw bytes both ways, no flow
// control, the receiver on, modem control lines not needed for the line to work.
void setLineSettings(::termios& settings, const PortDescription& description);

class SerialPort {
 public:
  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort();

  // Opens the device named for the port (an open port is closed first). Error 68 when none is
  // named, it is missing or it is not a terminal device; error 24 when Clear To Send does not
  // come within the description's time-out, and the port then stays closed; other failures
  // of the host map as for files.
  void open(const PortDescription& description);
  // Closes the port; closing a closed port does nothing.
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& deviceName() const { return device_; }

  // Writes bytes, waiting for Clear To Send as the description says; a closed port is error 52,
  // a line that takes no more bytes within the time-out is error 24.
  void write(const std::string& bytes);
  // Number of received bytes waiting; a closed port is error 52.
  int bytesWaiting();
  // Everything received and waiting, without waiting for more; a closed port is error 52.
  std::string readWaiting();
  // Puts bytes back in front of those waiting, for a reader that took more than it used (the
  // relay to an outside program that ended before reading all).
  void unread(const std::string& bytes) { pending_.insert(0, bytes); }
  // Carrier Detect; a device without modem lines has carrier while its other side is open.
  // A closed port has none.
  bool carrier();

 private:
  bool clearToSend();
  void waitClearToSend();
  void takeArrived();
  void requireOpen(const char* operation) const;
  int waitLimitMs() const;

  int fd_ = -1;
  std::string device_;
  PortDescription description_;
  bool hasModemLines_ = false;
  // Bytes taken from the device and not yet read by the program.
  std::string pending_;
};

}  // namespace wren
