// What the program does with a serial line, whatever stands behind it: the built-in modem, a
// host serial device or nothing. The program and its screens hold a SerialLine; only the host
// that makes the port (and the port's own code and tests) knows the device behind it
// (platform/line/serial.h), so that a change to the device rebuilds the device alone.
#pragma once

#include <cstddef>
#include <string>

#include "platform/wake_source.h"

namespace wren {

class Clock;
struct PortDescription;

// Everything the program writes goes through write(); everything received waits in the line's
// buffer until bytesWaiting()/readWaiting() take it, however long the program draws, pauses or
// waits (past the buffer, the line is held back: TCP for the built-in modem, the kernel's
// throttling for a device).
//
// On line, the bytes written pass to the remote unchanged and the remote's bytes come back
// unchanged; the only byte sequence the line acts on is the escape, "+++" with the guard
// time (S12) of silence before and after, which is still sent on too. Telnet is done inside
// the line. So an outside program lent the line through the calls here (write on line,
// readWaiting, carrier, and watch() to sleep on) carries binary data intact.
//
// Waiting: watch() names the descriptors to sleep on and when the line wants service() even
// if nothing arrives; service() takes what arrived, advances a call being placed and lets the
// modem's timers act, and never blocks. The host's waits do both (Host::waitForKeyOrLine).
class SerialLine : public WakeSource {
 public:
  // What stands behind a port.
  enum class Line { none, builtInModem, device };

  // The time the built-in modem keeps (dial results, the guard time): a simulated clock's, so
  // that a test moves it; otherwise the steady clock.
  virtual void setClock(const Clock* clock) = 0;

  // Opens the port (an open port is closed first). The built-in modem always opens, and a call
  // it holds stays up: a reopening with other settings keeps it. A device: error 68 when none
  // is named, it is missing, busy or not a terminal device; error 70 without permission;
  // error 24 when Clear To Send does not come within the description's time-out, and the
  // port then stays closed; other failures of the host map as for files.
  virtual void open(const PortDescription& description) = 0;
  // Closes the port; closing a closed port does nothing. The built-in modem's call is kept
  // (and its received bytes with it); it ends when the port object goes, with the program.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // What stands behind the open port.
  virtual Line line() const = 0;
  // The device's path, or "built-in modem".
  virtual const std::string& deviceName() const = 0;

  // Writes bytes, waiting for Clear To Send as the description says; a closed port is error 52,
  // a line that takes no more bytes within the time-out is error 24.
  virtual void write(const std::string& bytes) = 0;
  // Whether a write of `bytes` goes through now without waiting for the line: what a writer
  // that must never stall (the terminal's queue of typed text, the answers to reports) asks
  // first. A closed port takes nothing.
  virtual bool canTakeMore(std::size_t bytes) = 0;
  // Number of received bytes waiting; a closed port is error 52.
  virtual int bytesWaiting() = 0;
  // Everything received and waiting, without waiting for more; a closed port is error 52.
  virtual std::string readWaiting() = 0;
  // Everything received and waiting, left waiting for the next reader; a closed port is
  // error 52.
  virtual const std::string& peekWaiting() = 0;
  // The same, appended to `out`, for a reader that keeps a buffer of its own.
  virtual void takeWaiting(std::string& out) = 0;
  // Puts bytes back in front of those waiting, for a reader that took more than it used (the
  // relay to an outside program that ended before reading all).
  virtual void unread(const std::string& bytes) = 0;
  // Carrier Detect: for the built-in modem, exactly while a call is connected; a device
  // without modem lines has carrier while its other side is open. A closed port has none.
  virtual bool carrier() = 0;
  // Whether carrier() tells that a call is up: the built-in modem's and a device's with modem
  // lines do; a line without them (a pty) has carrier whenever its other side is open.
  virtual bool carrierTellsCall() const = 0;
  virtual bool isBuiltInModem() const = 0;

  // The terminal reads ANSI control sequences (a setting the built-in modem's telnet tells
  // the remote); and whether the call placed last is to a number the phone book marks "ansi".
  virtual void setAnsiTerminal(bool on) = 0;
  virtual bool callAsksForAnsi() const = 0;

  // A call being placed that asks the user something (see platform/line/builtin_modem.h):
  // whether the bytes waiting are its words, to be shown rather than searched for a result,
  // and whether the keys typed now are its answer (written as they are, with Esc giving the
  // call up).
  virtual bool callTextWaiting() const = 0;
  virtual bool callAwaitsAnswer() const = 0;

  // See "Waiting" above; watch() (of WakeSource) appends to `fds` and returns the seconds until
  // service() is due without activity (a large number when nothing waits on time).
  // service() returns true when something new arrived for the program: received bytes or a
  // change of carrier since the last service().
  virtual bool service() = 0;
  bool serviceWake() override { return service(); }
  // Whether service() found news since the last look (or the last readWaiting()), for a
  // waiter that did not call service() itself; clears it.
  virtual bool takeNews() = 0;
  // Sleeps in the kernel up to `seconds` on the line alone (a pause that reads no keys),
  // servicing it; returns early when something arrived.
  virtual bool waitLine(double seconds) = 0;
};

}  // namespace wren
