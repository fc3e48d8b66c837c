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

#include "platform/wake_source.h"

namespace wren {

// The error number for a failure to open or set up a host serial device: one that is missing,
// busy (held by another program) or no terminal is unavailable (68); the rest as for files,
// such as permission denied (70) and a device I/O error (57).
int deviceErrorNumber(int errnoValue);

class BuiltInModem;
class Clock;
struct PortDescription;

// Everything the program writes goes through write(); everything received waits in the port's
// buffer until bytesWaiting()/readWaiting() take it, however long the program draws, pauses or
// waits (past the buffer, the line is held back: TCP for the built-in modem, the kernel's
// throttling for a device).
//
// On line, the bytes written pass to the remote unchanged and the remote's bytes come back
// unchanged; the only byte sequence the port acts on is the escape, "+++" with the guard
// time (S12) of silence before and after, which is still sent on too. Telnet is done inside
// the port. So an outside program lent the line through the public calls here (write on line,
// readWaiting, carrier, and watch() to sleep on) carries binary data intact.
//
// Waiting: watch() names the descriptors to sleep on and when the port wants service() even
// if nothing arrives; service() takes what arrived, advances a call being placed and lets the
// modem's timers act, and never blocks. The host's waits do both (Host::waitForKeyOrLine).
class SerialPort : public WakeSource {
 public:
  enum class Line { none, builtInModem, device };
  // What stands behind port 1 or 2, and the device's path for a device.
  static Line lineFor(int port, std::string* devicePath = nullptr);

  SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() override;

  // The time the built-in modem keeps (dial results, the guard time): a simulated clock's, so
  // that a test moves it; otherwise the steady clock.
  void setClock(const Clock* clock) { clock_ = clock; }

  // Opens the port (an open port is closed first). The built-in modem always opens, and a call
  // it holds stays up: a reopening with other settings keeps it. A device: error 68 when none
  // is named, it is missing, busy or not a terminal device; error 70 without permission;
  // error 24 when Clear To Send does not come within the description's time-out, and the
  // port then stays closed; other failures of the host map as for files.
  void open(const PortDescription& description);
  // Closes the port; closing a closed port does nothing. The built-in modem's call is kept
  // (and its received bytes with it); it ends when the port object goes, with the program.
  void close();
  bool isOpen() const { return open_; }
  // What stands behind the open port.
  Line line() const { return line_; }
  // The device's path, or "built-in modem".
  const std::string& deviceName() const { return device_; }

  // Writes bytes, waiting for Clear To Send as the description says; a closed port is error 52,
  // a line that takes no more bytes within the time-out is error 24.
  void write(const std::string& bytes);
  // Whether a write of `bytes` goes through now without waiting for the line: what a writer
  // that must never stall (the terminal's queue of typed text, the answers to reports) asks
  // first. A closed port takes nothing.
  bool canTakeMore(std::size_t bytes);
  // Number of received bytes waiting; a closed port is error 52.
  int bytesWaiting();
  // Everything received and waiting, without waiting for more; a closed port is error 52.
  std::string readWaiting();
  // Everything received and waiting, left waiting for the next reader; a closed port is
  // error 52.
  const std::string& peekWaiting();
  // The same, appended to `out`, for a reader that keeps a buffer of its own.
  void takeWaiting(std::string& out);
  // Puts bytes back in front of those waiting, for a reader that took more than it used (the
  // relay to an outside program that ended before reading all).
  void unread(const std::string& bytes) { buffer().insert(0, bytes); }
  // Carrier Detect: for the built-in modem, exactly while a call is connected; a device
  // without modem lines has carrier while its other side is open. A closed port has none.
  bool carrier();
  // Whether carrier() tells that a call is up: the built-in modem's and a device's with modem
  // lines do; a line without them (a pty) has carrier whenever its other side is open.
  bool carrierTellsCall() const {
    return open_ && (line_ == Line::builtInModem || hasModemLines_);
  }
  bool isBuiltInModem() const { return open_ && line_ == Line::builtInModem; }

  // The terminal reads ANSI control sequences (a setting the built-in modem's telnet tells
  // the remote); and whether the call placed last is to a number the phone book marks "ansi".
  void setAnsiTerminal(bool on);
  bool callAsksForAnsi() const;

  // A call being placed that asks the user something (see builtin_modem.h): whether the bytes
  // waiting are its words, to be shown rather than searched for a result, and whether the
  // keys typed now are its answer (written as they are, with Esc giving the call up).
  bool callTextWaiting() const;
  bool callAwaitsAnswer() const;

  // See "Waiting" above. watch() appends to `fds` and returns the seconds until service() is
  // due without activity (a large number when nothing waits on time).
  double watch(std::vector<pollfd>& fds) override;
  // Returns true when something new arrived for the program: received bytes or a change of
  // carrier since the last service().
  bool service();
  bool serviceWake() override { return service(); }
  // Whether service() found news since the last look (or the last readWaiting()), for a
  // waiter that did not call service() itself; clears it.
  bool takeNews();
  // Sleeps in the kernel up to `seconds` on the line alone (a pause that reads no keys),
  // servicing it; returns early when something arrived.
  bool waitLine(double seconds);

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
