#include "terminal/ansi_keys.h"

namespace wren {

std::string ansiKeyBytes(Key key) {
  struct Sends {
    Key key;
    const char* bytes;
  };
  // PgUp and PgDn are not here: they stay the transfer keys. F1 to F12 get here only when no
  // macro holds them, since the keyboard delivers a macro's text in their place.
  static constexpr Sends table[] = {
      {keys::up, "\x1b[A"},       {keys::down, "\x1b[B"},  {keys::right, "\x1b[C"},
      {keys::left, "\x1b[D"},     {keys::home, "\x1b[H"},  {keys::end, "\x1b[K"},
      {keys::ins, "\x1b[@"},      {keys::del, "\x7f"},     {keys::function(1), "\x1bOP"},
      {keys::function(2), "\x1bOQ"}, {keys::function(3), "\x1bOR"},
      {keys::function(4), "\x1bOS"}, {Key::extended(15), "\x1b[Z"},  // Shift-Tab
      // F5 to F12 as xterm and the VT220 number them.
      {keys::function(5), "\x1b[15~"}, {keys::function(6), "\x1b[17~"},
      {keys::function(7), "\x1b[18~"}, {keys::function(8), "\x1b[19~"},
      {keys::function(9), "\x1b[20~"}, {keys::function(10), "\x1b[21~"},
      {keys::function(11), "\x1b[23~"}, {keys::function(12), "\x1b[24~"},
      {keys::ctrlUp, "\x1b[1;5A"},   {keys::ctrlDown, "\x1b[1;5B"},
      {keys::ctrlRight, "\x1b[1;5C"}, {keys::ctrlLeft, "\x1b[1;5D"},
  };
  for (const Sends& s : table)
    if (s.key == key) return s.bytes;
  // An Alt-letter that is no command of ours is the remote's: Esc and the letter, as a Unix
  // terminal sends Alt (bash moves a word back on Alt-B).
  if (const char letter = keys::altLetter(key)) return std::string{'\x1b', letter};
  return key.bytes();
}

}  // namespace wren
