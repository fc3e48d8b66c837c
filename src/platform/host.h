// The host devices of one run, and the waits that keep the real terminal up to date.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/terminal/display.h"
#include "platform/terminal/keyboard.h"
#include "platform/printer/printer.h"
#include "platform/line/serial.h"
#include "platform/terminal/video.h"

namespace wren {

struct Host {
  explicit Host(Clock c) : clock(c) {
    serial.setClock(&clock);
    printer.setClock(&clock);
  }

  VideoMemory video;
  Clock clock;
  Keyboard keyboard;
  SerialPort serial;
  Printer printer;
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
  // Waits for a key.
  Key waitKey();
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
  // A tone of a frequency for a number of clock ticks (1/18.2 second each); waits for it.
  void tone(int frequency, int ticks);

 private:
  Key noteRead(Key key);
  // One look for keys of up to `seconds`, the line serviced before and after; true when a key
  // is waiting or the line brought news.
  bool fetchKeys(double seconds);
};

}  // namespace wren
