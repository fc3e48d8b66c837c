#include "terminal/ansi_keys.h"

namespace wren {

std::string ansiKeyBytes(Key key) {
  struct Sends {
    Key key;
    const char* bytes;
  };
  // PgUp and PgDn are not here: they stay the transfer keys. F1 to F4 get here only when no
  // macro holds them, since the keyboard delivers a macro's text in their place.
  static constexpr Sends table[] = {
      {keys::up, "\x1b[A"},       {keys::down, "\x1b[B"},  {keys::right, "\x1b[C"},
      {keys::left, "\x1b[D"},     {keys::home, "\x1b[H"},  {keys::end, "\x1b[K"},
      {keys::ins, "\x1b[@"},      {keys::del, "\x7f"},     {keys::function(1), "\x1bOP"},
      {keys::function(2), "\x1bOQ"}, {keys::function(3), "\x1bOR"},
      {keys::function(4), "\x1bOS"}, {Key::extended(15), "\x1b[Z"},  // Shift-Tab
  };
  for (const Sends& s : table)
    if (s.key == key) return s.bytes;
  return key.bytes();
}

}  // namespace wren
