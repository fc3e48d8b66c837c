#include "platform/terminal/key_sequences.h"

namespace wren {

namespace {

// Shift-Tab is (0, 15) on the PC. Nothing in the program uses it, but taking it as Tab would
// run the command of Tab.
constexpr Key backTab = Key::extended(15);
constexpr Key dropped = Key::none();

constexpr Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

struct KeySequence {
  std::string_view pattern;
  Key key;
};

// In a pattern, '_' stands for xterm's optional modifier parameter (";" and digits), and '~'
// for the end of a VT220-style key: "~", or rxvt's "$" (Shift), "^" (Ctrl) and "@" (both).
// Modifiers are dropped: a modified key acts as the plain key (Shift-F1 sends macro 1) rather
// than as a PC code that nothing in the program reads. Ctrl with an arrow is the exception: it
// is the PC's own key, which the keyboard makes the plain arrow again wherever the program
// does not ask for it (a remote's shell moves by words with it).
constexpr KeySequence table[] = {
    // Cursor keys: CSI in normal mode, SS3 in application mode, xterm's "1;5A" with modifiers.
    {"\x1b[1;5A", keys::ctrlUp},
    {"\x1b[1;5B", keys::ctrlDown},
    {"\x1b[1;5C", keys::ctrlRight},
    {"\x1b[1;5D", keys::ctrlLeft},
    {"\x1b[A", keys::up},
    {"\x1b[B", keys::down},
    {"\x1b[C", keys::right},
    {"\x1b[D", keys::left},
    {"\x1b[1_A", keys::up},
    {"\x1b[1_B", keys::down},
    {"\x1b[1_C", keys::right},
    {"\x1b[1_D", keys::left},
    {"\x1bOA", keys::up},
    {"\x1bOB", keys::down},
    {"\x1bOC", keys::right},
    {"\x1bOD", keys::left},
    // rxvt: Shift with lower-case CSI finals, Ctrl with lower-case SS3 finals.
    {"\x1b[a", keys::up},
    {"\x1b[b", keys::down},
    {"\x1b[c", keys::right},
    {"\x1b[d", keys::left},
    {"\x1bOa", keys::ctrlUp},
    {"\x1bOb", keys::ctrlDown},
    {"\x1bOc", keys::ctrlRight},
    {"\x1bOd", keys::ctrlLeft},
    // Home and End of xterm.
    {"\x1b[H", keys::home},
    {"\x1b[F", keys::end},
    {"\x1b[1_H", keys::home},
    {"\x1b[1_F", keys::end},
    {"\x1bOH", keys::home},
    {"\x1bOF", keys::end},
    // The editing keypad of VT220, tmux/screen and the Linux console; rxvt's Home and End.
    {"\x1b[1_~", keys::home},
    {"\x1b[2_~", keys::ins},
    {"\x1b[3_~", keys::del},
    {"\x1b[4_~", keys::end},
    {"\x1b[5_~", keys::pgUp},
    {"\x1b[6_~", keys::pgDn},
    {"\x1b[7_~", keys::home},
    {"\x1b[8_~", keys::end},
    // F1..F4: the VT100 PF keys (xterm, screen), xterm's modified form, rxvt's numbers.
    {"\x1bOP", keys::function(1)},
    {"\x1bOQ", keys::function(2)},
    {"\x1bOR", keys::function(3)},
    {"\x1bOS", keys::function(4)},
    {"\x1b[1_P", keys::function(1)},
    {"\x1b[1_Q", keys::function(2)},
    {"\x1b[1_R", keys::function(3)},
    {"\x1b[1_S", keys::function(4)},
    {"\x1b[11_~", keys::function(1)},
    {"\x1b[12_~", keys::function(2)},
    {"\x1b[13_~", keys::function(3)},
    {"\x1b[14_~", keys::function(4)},
    // F1..F5 of the Linux console.
    {"\x1b[[A", keys::function(1)},
    {"\x1b[[B", keys::function(2)},
    {"\x1b[[C", keys::function(3)},
    {"\x1b[[D", keys::function(4)},
    {"\x1b[[E", keys::function(5)},
    // F5..F12, VT220 numbering.
    {"\x1b[15_~", keys::function(5)},
    {"\x1b[17_~", keys::function(6)},
    {"\x1b[18_~", keys::function(7)},
    {"\x1b[19_~", keys::function(8)},
    {"\x1b[20_~", keys::function(9)},
    {"\x1b[21_~", keys::function(10)},
    {"\x1b[23_~", keys::function(11)},
    {"\x1b[24_~", keys::function(12)},
    // rxvt and the Linux console send Shift-F3..F10 as F13..F20: the plain keys, as above.
    {"\x1b[25_~", keys::function(3)},
    {"\x1b[26_~", keys::function(4)},
    {"\x1b[28_~", keys::function(5)},
    {"\x1b[29_~", keys::function(6)},
    {"\x1b[31_~", keys::function(7)},
    {"\x1b[32_~", keys::function(8)},
    {"\x1b[33_~", keys::function(9)},
    {"\x1b[34_~", keys::function(10)},
    {"\x1b[Z", backTab},
    // The numeric keypad in application mode gives what it shows.
    {"\x1bOM", keys::enter},
    {"\x1bOX", ch('=')},
    {"\x1bOj", ch('*')},
    {"\x1bOk", ch('+')},
    {"\x1bOl", ch(',')},
    {"\x1bOm", ch('-')},
    {"\x1bOn", ch('.')},
    {"\x1bOo", ch('/')},
    {"\x1bOp", ch('0')},
    {"\x1bOq", ch('1')},
    {"\x1bOr", ch('2')},
    {"\x1bOs", ch('3')},
    {"\x1bOt", ch('4')},
    {"\x1bOu", ch('5')},
    {"\x1bOv", ch('6')},
    {"\x1bOw", ch('7')},
    {"\x1bOx", ch('8')},
    {"\x1bOy", ch('9')},
    // The keypad's middle key has no PC code without Num Lock.
    {"\x1bOE", dropped},
    {"\x1b[E", dropped},
    {"\x1b[1_E", dropped},
    {"\x1b[G", dropped},
    // Focus reports and the bracketed-paste markers: the pasted text comes as typed.
    {"\x1b[I", dropped},
    {"\x1b[O", dropped},
    {"\x1b[200~", dropped},
    {"\x1b[201~", dropped},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsVt220Key(char c) { return c == '~' || c == '$' || c == '^' || c == '@'; }
bool isParameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// One table entry against the start of the input.
Match matchPattern(std::string_view pattern, std::string_view in, std::size_t& length) {
  std::size_t i = 0;
  for (std::size_t j = 0; j < pattern.size(); ++j) {
    if (i == in.size()) return Match::partial;
    const char p = pattern[j];
    if (p == '_') {
      if (in[i] != ';') continue;
      ++i;
      std::size_t digits = 0;
      for (; i < in.size() && isDigit(in[i]); ++i) ++digits;
      if (digits == 0) return i == in.size() ? Match::partial : Match::none;
      continue;
    }
    if (p == '~' ? !endsVt220Key(in[i]) : in[i] != p) return Match::none;
    ++i;
  }
  length = i;
  return Match::complete;
}

SequenceMatch partialOf(std::string_view in) { return {Match::partial, in.size(), {}}; }

// ESC [ parameters intermediates final, with the exceptions terminals really send.
SequenceMatch controlSequence(std::string_view in) {
  std::size_t i = 2;
  if (i == in.size()) return partialOf(in);
  // The Linux console's function keys: one letter after a second '['.
  if (in[i] == '[') {
    if (in.size() < 4) return partialOf(in);
    return isFinal(in[3]) ? SequenceMatch{Match::complete, 4, {}}
                          : SequenceMatch{Match::none, 3, {}};
  }
  // An X10 mouse report: three raw bytes follow.
  if (in[i] == 'M') return in.size() < 6 ? partialOf(in) : SequenceMatch{Match::complete, 6, {}};
  while (i < in.size() && isParameter(in[i])) ++i;
  // rxvt ends Shift-modified keys with '$', which the syntax counts as an intermediate byte.
  while (i < in.size() && isIntermediate(in[i]) && in[i] != '$') ++i;
  if (i == in.size()) return partialOf(in);
  if (in[i] == '$' || isFinal(in[i])) return {Match::complete, i + 1, {}};
  return {Match::none, i, {}};
}

// ESC O parameters final (old xterms put modifiers there).
SequenceMatch singleShift(std::string_view in) {
  std::size_t i = 2;
  while (i < in.size() && isParameter(in[i])) ++i;
  if (i == in.size()) return partialOf(in);
  if (isFinal(in[i]) && i > 2) return {Match::complete, i + 1, {}};
  return {Match::none, i, {}};
}

}  // namespace

SequenceMatch matchKnownSequence(std::string_view in) {
  bool partial = false;
  for (const KeySequence& entry : table) {
    std::size_t length = 0;
    const Match m = matchPattern(entry.pattern, in, length);
    if (m == Match::complete) return {Match::complete, length, entry.key};
    partial = partial || m == Match::partial;
  }
  return partial ? partialOf(in) : SequenceMatch{};
}

SequenceMatch matchSequenceSyntax(std::string_view in) {
  if (in.size() < 2) return partialOf(in);
  if (in[1] == '[') return controlSequence(in);
  if (in[1] == 'O') return singleShift(in);
  return {Match::none, 1, {}};
}

}  // namespace wren
