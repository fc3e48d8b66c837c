// The host devices of one run, and the waits that keep the real terminal up to date.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"

namespace wren {

class Display;
class Printer;
class SerialLine;

// The serial port and the printer are held behind pointers so that the code that only draws
// and reads keys (most of it) compiles without the modem, telnet or print jobs; a file that
// uses them includes platform/serial_line.h or platform/printer/printer.h itself. The port is
// seen as a serial line: what the program does with it, not the device behind it.
struct Host {
  explicit Host(Clock c);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  VideoMemory video;
  Clock clock;
  Keyboard keyboard;

 private:
  std::unique_ptr<SerialLine> serial_;
  std::unique_ptr<Printer> printer_;

 public:
  SerialLine& serial;
  Printer& printer;
  KeySource* keySource = nullptr;
  Display* display = nullptr;
  // The last key taken by pollKey or waitKey, and how many were taken: the main screen's
  // dispatch goes on with the last key a command read.
  Key lastKeyRead;
  std::uint64_t keysRead = 0;
  // Tones sounded so far (the beep of an editor, a status message); tests read it.
  int tonesSounded = 0;

  // Shows the visible page; done before every wait so the user sees what the program drew.
  void flush();
  // Every wait below sleeps in the kernel on the keyboard and the serial line together and
  // keeps the line serviced, so received bytes are taken in (and a call placed) while the
  // program waits, and a byte received wakes the wait that cares about it.

  // A key if one is waiting, else none; waits only briefly, in the kernel, and less when the
  // line brings something.
  Key pollKey();
  // Waits for a key, asleep in the kernel until one comes (or the line wants servicing).
  Key waitKey();
  // A key if one comes within `seconds`, else none; 0 only looks. For a screen that must
  // redraw something at a known moment, such as the clock of the main screen.
  Key waitKeyFor(double seconds);
  // The raw byte read: waits, returns 0 then the scan code for an extended key.
  std::uint8_t readRawKey();
  // Waits up to `seconds` until a key is waiting or the line brought something new (received
  // bytes, a change of carrier); takes no key. For loops that wait on both, such as a
  // terminal on line or waiting for a dial result.
  enum class Woke { key, line, time };
  Woke waitForKeyOrLine(double seconds);
  // Waits the given seconds (fractions allowed); reads no keys. A pause that runs past
  // midnight ends after the requested time too.
  void pause(double seconds);
  // As pause, but ends early when the line brings something (received bytes, a change of
  // carrier); true then. Under a simulated clock the wait keeps step with real time, so that
  // a device answering in real time is seen when it answers.
  bool pauseForLine(double seconds);
  // A tone of a frequency for a number of clock ticks (1/18.2 second each); waits for it.
  void tone(int frequency, int ticks);

 private:
  Key noteRead(Key key);
  // One look for keys of up to `seconds`, the line serviced before and after; true when a key
  // is waiting or the line brought news.
  bool fetchKeys(double seconds);

  // When the last bell printed to the screen rang (time of day; none yet: negative).
  double lastBell_ = -1;
};

}  // namespace wren
