// The serial port, COM1 or COM2. What stands behind each is named by WRENFOLD_COM1 and
// WRENFOLD_COM2:
//   unset            the built-in modem, which dials numbers of its phone book and host names
//                    over TCP (see builtin_modem.h)
//   "none" or empty  no device, as a modem switched off: opening is error 68
//   a path           a host serial device, such as /dev/ttyUSB0
#pragma once

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/serial_line.h"

namespace wren {

// The error number for a failure to open or set up a host serial device: one that is missing,
// busy (held by another program) or no terminal is unavailable (68); the rest as for files,
// such as permission denied (70) and a device I/O error (57).
int deviceErrorNumber(int errnoValue);

class BuiltInModem;

// The serial port of the host: the built-in modem or a device, as lineFor() tells. The calls
// are those of a serial line, described in platform/serial_line.h; the program holds the port
// as that (Host::serial), so that the device and the modem behind it compile only here.
class SerialPort final : public SerialLine {
 public:
  // What stands behind port 1 or 2, and the device's path for a device.
  static Line lineFor(int port, std::string* devicePath = nullptr);

  SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() override;

  void setClock(const Clock* clock) override { clock_ = clock; }

  void open(const PortDescription& description) override;
  void close() override;
  bool isOpen() const override { return open_; }
  Line line() const override { return line_; }
  const std::string& deviceName() const override { return device_; }

  void write(const std::string& bytes) override;
  bool canTakeMore(std::size_t bytes) override;
  int bytesWaiting() override;
  std::string readWaiting() override;
  const std::string& peekWaiting() override;
  void takeWaiting(std::string& out) override;
  void unread(const std::string& bytes) override { buffer().insert(0, bytes); }
  bool carrier() override;
  bool carrierTellsCall() const override {
    return open_ && (line_ == Line::builtInModem || hasModemLines_);
  }
  bool isBuiltInModem() const override { return open_ && line_ == Line::builtInModem; }

  void setAnsiTerminal(bool on) override;
  bool callAsksForAnsi() const override;
  bool callTextWaiting() const override;
  bool callAwaitsAnswer() const override;

  double watch(std::vector<pollfd>& fds) override;
  bool service() override;
  bool takeNews() override;
  bool waitLine(double seconds) override;

 private:
  bool clearToSend();
  void waitClearToSend();
  void takeArrived();
  void requireOpen(const char* operation) const;
  int waitLimitMs() const;
  double now();
  void openDevice(const std::string& path, const PortDescription& description);
  void closeDevice();
  void writeModem(const std::string& bytes);
  std::string& buffer();
  // The carrier as service() reports it.
  bool serviceCarrier() const;

  Line line_ = Line::none;
  bool open_ = false;
  int fd_ = -1;
  std::string device_;
  // The open description's time-out for Clear To Send (0: not tested), the one part of it the
  // port keeps.
  int ctsTimeoutMs_ = 1000;
  bool hasModemLines_ = false;
  // The device hung up (its other side closed, or it was unplugged): it is not waited on.
  bool hungUp_ = false;
  // Bytes taken from the device and not yet read by the program.
  std::string pending_;

  // Behind a pointer, so that the users of the port compile without the modem, its TCP line,
  // telnet and the phone book.
  std::unique_ptr<BuiltInModem> modem_;
  const Clock* clock_ = nullptr;
  double lastTimeOfDay_ = -1;
  double days_ = 0;
  // What service() last reported, to tell news from what was there already.
  std::size_t seenWaiting_ = 0;
  bool seenCarrier_ = false;
  bool news_ = false;
};

}  // namespace wren
