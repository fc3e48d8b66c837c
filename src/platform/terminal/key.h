// A PC key: a character code, or an extended key (a zero byte and an IBM scan code).
#pragma once

#include <cstdint>
#include <string>

namespace wren {

class Key {
 public:
  constexpr Key() = default;
  static constexpr Key none() { return Key(); }
  static constexpr Key character(std::uint8_t code) { return Key(code); }
  static constexpr Key extended(std::uint8_t scan) { return Key(static_cast<std::uint16_t>(scan * 256)); }
  // From a readKeyCode value: 1..255 a character, 256 * scan an extended key.
  static constexpr Key fromCode(int code) { return Key(static_cast<std::uint16_t>(code)); }

  constexpr bool isNone() const { return value_ == 0; }
  constexpr bool isExtended() const { return value_ >= 256; }
  constexpr std::uint8_t character() const { return static_cast<std::uint8_t>(value_ & 0xff); }
  constexpr std::uint8_t scan() const { return static_cast<std::uint8_t>(value_ >> 8); }
  // The code of readKeyCode: the character, or 256 times the scan code.
  constexpr int code() const { return value_; }
  // As the old string form: one byte, or a zero byte and the scan code; empty for none.
  std::string bytes() const {
    if (isNone()) return {};
    if (isExtended()) return std::string{'\0', static_cast<char>(scan())};
    return std::string(1, static_cast<char>(character()));
  }

  friend constexpr bool operator==(Key a, Key b) = default;

 private:
  constexpr explicit Key(std::uint16_t value) : value_(value) {}
  std::uint16_t value_ = 0;
};

// The keys the program names, as IBM scan codes or control characters.
namespace keys {
inline constexpr Key backspace = Key::character(8);
inline constexpr Key tab = Key::character(9);
inline constexpr Key enter = Key::character(13);
inline constexpr Key esc = Key::character(27);
inline constexpr Key home = Key::extended(71);
inline constexpr Key up = Key::extended(72);
inline constexpr Key pgUp = Key::extended(73);
inline constexpr Key left = Key::extended(75);
inline constexpr Key right = Key::extended(77);
inline constexpr Key end = Key::extended(79);
inline constexpr Key down = Key::extended(80);
inline constexpr Key pgDn = Key::extended(81);
inline constexpr Key ins = Key::extended(82);
inline constexpr Key del = Key::extended(83);
// Ctrl with the arrow keys, as the PC's keyboard gives them.
inline constexpr Key ctrlLeft = Key::extended(115);
inline constexpr Key ctrlRight = Key::extended(116);
inline constexpr Key ctrlUp = Key::extended(141);
inline constexpr Key ctrlDown = Key::extended(145);
constexpr Key ctrl(char letter) { return Key::character(static_cast<std::uint8_t>((letter | 0x20) - 'a' + 1)); }
// Alt with a letter: the scan code of the letter's key on the PC keyboard.
constexpr Key alt(char letter) {
  constexpr std::uint8_t scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return Key::extended(scans[(letter | 0x20) - 'a']);
}
// The arrow itself of Ctrl with an arrow; any other key as it is.
constexpr Key plainArrow(Key key) {
  if (key == ctrlLeft) return left;
  if (key == ctrlRight) return right;
  if (key == ctrlUp) return up;
  if (key == ctrlDown) return down;
  return key;
}
// The letter of an Alt-letter key, or 0 for any other key.
constexpr char altLetter(Key key) {
  for (char letter = 'a'; letter <= 'z'; ++letter)
    if (alt(letter) == key) return letter;
  return 0;
}
// F1..F10 are scans 59..68; F11 and F12 are 133 and 134.
constexpr Key function(int n) {
  return Key::extended(static_cast<std::uint8_t>(n <= 10 ? 58 + n : 122 + n));
}
}  // namespace keys

}  // namespace wren
