// The PC keyboard as the program sees it: a queue of key bytes, the shift state and the
// function-key macros. Where keys come from (the host terminal, a test script) is a KeySource.
#pragma once

#include <poll.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal/key.h"
#include "platform/wake_source.h"

namespace wren {

struct ShiftState {
  bool insert = false;
  bool capsLock = false;
  bool numLock = false;
  bool scrollLock = false;
};

class Keyboard {
 public:
  // A key typed by the user. Ins toggles the Insert state as the PC's keyboard handler does,
  // and F1..F12 with a macro assigned deliver the macro's text instead.
  void type(Key key);
  // Bytes delivered as typed characters, each byte one key.
  void typeText(const std::string& text);

  bool keyWaiting() const { return !bytes_.empty(); }
  // The next key, or none; an extended key is taken whole.
  Key takeKey();
  // One byte of the queue: an extended key gives 0, then its scan code on the next call.
  std::uint8_t takeByte();
  std::size_t queued() const { return bytes_.size(); }

  ShiftState& shift() { return shift_; }
  const ShiftState& shift() const { return shift_; }

  // Whether Ctrl with an arrow key of the host arrives as the PC's own key (Ctrl-Left, ...);
  // otherwise, as most of the program wants it, it is the plain arrow.
  void keepCtrlArrows(bool keep) { keepCtrlArrows_ = keep; }
  bool keepsCtrlArrows() const { return keepCtrlArrows_; }

  // Macro texts for F1..F12 (n from 1); a text of up to 15 characters, empty for none.
  void setMacro(int n, const std::string& text);
  const std::string& macro(int n) const { return macros_[static_cast<std::size_t>(n - 1)]; }

 private:
  std::deque<std::uint8_t> bytes_;
  ShiftState shift_;
  std::array<std::string, 12> macros_;
  bool keepCtrlArrows_ = false;
};

class Clock;

// Supplies keys to the keyboard. fetch() may wait up to waitSeconds for one (in the kernel,
// never spinning) and returns whether the keyboard now holds a key. A source that waits in
// the kernel also sleeps on `alsoWake` (set by the host) and returns early, without a key,
// when it brought news.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) = 0;
  WakeSource* alsoWake = nullptr;
};

}  // namespace wren
