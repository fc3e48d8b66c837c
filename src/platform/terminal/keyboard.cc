/*
 * Queues keys as bytes, one for a character and a zero plus scan code for an extended key, and
 * hands them back whole or byte by byte.
 */
#include "platform/terminal/keyboard.h"

namespace wren {

void Keyboard::type(Key key) {
  if (key.isNone()) return;
  if (key == keys::ins) shift_.insert = !shift_.insert;
  if (key.isExtended()) {
    for (int n = 1; n <= 12; ++n) {
      if (key == keys::function(n) && !macro(n).empty()) {
        // Macro text goes straight into the queue, so it cannot set off another macro.
        typeText(macro(n));
        return;
      }
    }
    bytes_.push_back(0);
    bytes_.push_back(key.scan());
    return;
  }
  bytes_.push_back(key.character());
}

void Keyboard::typeText(const std::string& text) {
  for (char c : text) bytes_.push_back(static_cast<std::uint8_t>(c));
}

Key Keyboard::takeKey() {
  if (bytes_.empty()) return Key::none();
  std::uint8_t b = bytes_.front();
  bytes_.pop_front();
  if (b != 0) return Key::character(b);
  if (bytes_.empty()) return Key::none();
  std::uint8_t scan = bytes_.front();
  bytes_.pop_front();
  return Key::extended(scan);
}

// Once this has taken an extended key's 0, takeKey would read its scan code as a character.
std::uint8_t Keyboard::takeByte() {
  if (bytes_.empty()) return 0;
  std::uint8_t b = bytes_.front();
  bytes_.pop_front();
  return b;
}

void Keyboard::setMacro(int n, const std::string& text) {
  if (n < 1 || n > 12) return;
  // F12 lands in slot 11; a 20-character text keeps its first 15.
  macros_[static_cast<std::size_t>(n - 1)] = text.substr(0, 15);
}

}  // namespace wren
