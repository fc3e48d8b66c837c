/*
 * Checks that KeyDecoder turns a terminal's bytes into the keys the program reads, however the
 * bytes are cut up on the way. One table of sequences is run whole, byte by byte and split at each
 * possible place. feed appends finished keys to the caller's vector, and timeout settles what is
 * still held back, such as an Esc that might have begun a sequence. Other tests take unfinished,
 * broken and endless sequences, and UTF-8 text, which comes out as code page 437 bytes. The last
 * one checks that conversion alone.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace wren {
namespace {

using Keys = std::vector<Key>;

// Where char is signed a byte above 127 would be negative; the cast keeps it in 0 to 255.
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }
Key f(int n) { return keys::function(n); }

// Fed in one piece, then the escape timeout.
Keys decodeWhole(const std::string& bytes) {
  KeyDecoder d;
  Keys out;
  d.feed(bytes, out);
  // Without this a trailing Esc would stay in the decoder and never show up as a key.
  d.timeout(out);
  return out;
}

// Fed one byte per call, as a slow line delivers it, then the escape timeout.
Keys decodeByteByByte(const std::string& bytes) {
  KeyDecoder d;
  Keys out;
  for (char c : bytes) d.feed(std::string(1, c), out);
  d.timeout(out);
  return out;
}

// For failure messages: Shift-Tab followed by z reads "(0,15) 122 ".
std::string describe(const Keys& keys) {
  std::string s;
  for (Key k : keys)
    s += (k.isExtended() ? "(0," + std::to_string(k.scan()) + ")" : std::to_string(k.character())) +
         " ";
  return s;
}

struct Case {
  const char* what;
  // A string and not a bare pointer, because the Ctrl-@ case holds a zero byte and needs its
  // length given.
  std::string bytes;
  Keys keys;
};

// Each terminal's sequences for the keys the program reads, with a typed letter after them so
// that a sequence taking too much or too little shows.
const std::vector<Case>& terminalCases() {
  // On the arrows modifier 5 gives the Ctrl key, while 2, 3, 6 and 16 give the plain arrow; Home,
  // End, the editing keys and the function keys lose their modifier. Sequences without a key are
  // swallowed up to their end, so that only the z is left. The X10 mouse report is the odd one,
  // with three raw bytes after its M.
  static const std::vector<Case> cases = {
      {"xterm arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[Dz",
       {keys::up, keys::down, keys::right, keys::left, ch('z')}},
      {"application-mode arrows",
       "\x1bOA\x1bOB\x1bOC\x1bODz",
       {keys::up, keys::down, keys::right, keys::left, ch('z')}},
      {"xterm Home End", "\x1b[H\x1b[Fz", {keys::home, keys::end, ch('z')}},
      {"application-mode Home End", "\x1bOH\x1bOFz", {keys::home, keys::end, ch('z')}},
      {"VT220 editing keypad",
       "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~z",
       {keys::home, keys::ins, keys::del, keys::end, keys::pgUp, keys::pgDn, ch('z')}},
      {"rxvt Home End", "\x1b[7~\x1b[8~z", {keys::home, keys::end, ch('z')}},
      {"VT100 PF keys", "\x1bOP\x1bOQ\x1bOR\x1bOSz", {f(1), f(2), f(3), f(4), ch('z')}},
      {"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~z", {f(1), f(2), f(3), f(4), ch('z')}},
      {"Linux console F1-F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[Ez",
       {f(1), f(2), f(3), f(4), f(5), ch('z')}},
      {"F5-F12",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~z",
       {f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12), ch('z')}},
      {"xterm modified arrows",
       "\x1b[1;6A\x1b[1;2B\x1b[1;3C\x1b[1;16Dz",
       {keys::up, keys::down, keys::right, keys::left, ch('z')}},
      {"xterm Ctrl arrows",
       "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5Dz",
       {keys::ctrlUp, keys::ctrlDown, keys::ctrlRight, keys::ctrlLeft, ch('z')}},
      {"xterm modified Home End", "\x1b[1;5H\x1b[1;2Fz", {keys::home, keys::end, ch('z')}},
      {"xterm modified editing keys",
       "\x1b[3;5~\x1b[5;3~\x1b[6;2~z",
       {keys::del, keys::pgUp, keys::pgDn, ch('z')}},
      {"xterm modified function keys",
       "\x1b[1;2P\x1b[1;5S\x1b[15;2~\x1b[24;5~z",
       {f(1), f(4), f(5), f(12), ch('z')}},
      {"rxvt Shift Ctrl keys",
       "\x1b[a\x1bOd\x1b[3$\x1b[5^\x1b[7@\x1b[11^z",
       {keys::up, keys::ctrlLeft, keys::del, keys::pgUp, keys::home, f(1), ch('z')}},
      {"rxvt Alt with a key", "\x1b\x1b[A\x1b\x1bOPz", {keys::up, f(1), ch('z')}},
      {"shifted F3-F10 as F13-F20", "\x1b[25~\x1b[34~z", {f(3), f(10), ch('z')}},
      {"Shift-Tab", "\x1b[Zz", {Key::extended(15), ch('z')}},
      {"application keypad",
       "\x1bOq\x1bOy\x1bOk\x1bOn\x1bOMz",
       {ch('1'), ch('9'), ch('+'), ch('.'), keys::enter, ch('z')}},
      {"control keys",
       "\r\n\t\x7f\x08\x01\x1a",
       {keys::enter, ch('\n'), keys::tab, keys::backspace, keys::backspace, keys::ctrl('a'),
        keys::ctrl('z')}},
      {"Ctrl-@", std::string("\0z", 2), {Key::extended(3), ch('z')}},
      {"Alt letters",
       "\x1b"
       "a\x1bX\x1bOz",
       {keys::alt('a'), keys::alt('x'), keys::alt('o'), ch('z')}},
      {"Esc then a non-letter",
       "\x1b"
       "1\x1b\r\x1b\x7f",
       {keys::esc, ch('1'), keys::esc, keys::enter, keys::esc, keys::backspace}},
      {"Esc before Alt-letter", "\x1b\x1bx", {keys::esc, keys::alt('x')}},
      {"bracketed paste", "\x1b[200~Ab\r\x1b[201~z", {ch('A'), ch('b'), keys::enter, ch('z')}},
      {"focus reports", "\x1b[I\x1b[Oz", {ch('z')}},
      {"SGR, urxvt and X10 mouse", "\x1b[<0;12;5M\x1b[<0;12;5m\x1b[32;12;5M\x1b[M !!z", {ch('z')}},
      {"unknown sequences",
       "\x1b[99~\x1b[?1;2c\x1b[27;5;9~\x1b[9$\x1b[12 q\x1bO5z\x1b[[zz",
       {ch('z')}},
      {"text between keys",
       "ab\x1b[Acd\x1bOPe",
       {ch('a'), ch('b'), keys::up, ch('c'), ch('d'), f(1), ch('e')}},
      {"UTF-8 letters",
       "\xc3\xa9\xc3\xbc\xc2\xa3\xe2\x94\x80\xe2\x95\xac",
       {Key::character(130), Key::character(129), Key::character(156), Key::character(196),
        Key::character(206)}},
  };
  return cases;
}

TEST(KeyDecoder, TerminalSequencesInOnePiece) {
  for (const Case& c : terminalCases())
    EXPECT_EQ(decodeWhole(c.bytes), c.keys) << c.what << ": " << describe(decodeWhole(c.bytes));
}

TEST(KeyDecoder, TerminalSequencesByteByByte) {
  for (const Case& c : terminalCases()) EXPECT_EQ(decodeByteByByte(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, TerminalSequencesSplitAnywhere) {
  for (const Case& c : terminalCases()) {
    // From 1 to one less than the length, so neither piece is empty.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder d;
      Keys out;
      d.feed(c.bytes.substr(0, cut), out);
      d.feed(c.bytes.substr(cut), out);
      // No timeout is called here: the last byte of each case completes a key, so nothing may be
      // left waiting.
      EXPECT_FALSE(d.pending()) << c.what << " cut at " << cut;
      EXPECT_EQ(out, c.keys) << c.what << " cut at " << cut;
    }
  }
}

TEST(KeyDecoder, AltWithEveryLetterInEitherCase) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const char upper = static_cast<char>(letter - 'a' + 'A');
    EXPECT_EQ(decodeByteByByte(std::string("\x1b") + letter), Keys{keys::alt(letter)}) << letter;
    // Capital O is the delicate letter: Esc O also begins the application-mode sequences, so Alt-O
    // only comes out at the timeout that decodeWhole adds.
    EXPECT_EQ(decodeWhole(std::string("\x1b") + upper), Keys{keys::alt(letter)}) << upper;
  }
  // The scan codes of the keys the main screen dispatches on.
  EXPECT_EQ(decodeWhole("\x1b"
                        "a"),
            Keys{Key::extended(30)});
  EXPECT_EQ(decodeWhole("\x1bx"), Keys{Key::extended(45)});
  EXPECT_EQ(decodeWhole("\x1bu"), Keys{Key::extended(22)});
}

TEST(KeyDecoder, CtrlLettersStayCharacterCodes) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    // For c this is 99 - 97 + 1 = 3.
    const char code = static_cast<char>(letter - 'a' + 1);
    // The run includes 8, 9 and 13, so Ctrl-H, Ctrl-I and Ctrl-M are the same keys as Backspace,
    // Tab and Enter in the table above.
    EXPECT_EQ(decodeWhole(std::string(1, code)), Keys{keys::ctrl(letter)}) << letter;
    EXPECT_EQ(keys::ctrl(letter).code(), code);
  }
}

TEST(KeyDecoder, IncompleteSequencesWaitForTheTimeout) {
  struct Timed {
    std::string bytes;
    // What feed alone gives; the field below is what the timeout adds to it.
    Keys before;
    Keys after;
  };
  // Esc and [ alone could have been typed by hand and come out as two keys. Once a 2 or a second [
  // follows, it can only be a sequence, and the timeout drops it.
  const Timed cases[] = {
      {"\x1b", {}, {keys::esc}},
      {"\x1b\x1b", {}, {keys::esc, keys::esc}},
      {"\x1b[", {}, {keys::esc, ch('[')}},
      {"\x1bO", {}, {keys::alt('o')}},
      {"\x1b\x1b[", {}, {keys::esc, keys::esc, ch('[')}},
      // A sequence cut short after its parameters began is dropped, not typed.
      {"\x1b[1;5", {}, {}},
      {"\x1b[2", {}, {}},
      {"\x1b[[", {}, {}},
      {"x\x1b", {ch('x')}, {keys::esc}},
      // A UTF-8 lead byte without its continuation is the byte itself.
      {"\xc3", {}, {Key::character(0xC3)}},
      {"\xe2\x94", {}, {Key::character(0xE2), Key::character(0x94)}},
  };
  for (const Timed& c : cases) {
    KeyDecoder d;
    Keys out;
    d.feed(c.bytes, out);
    EXPECT_EQ(out, c.before) << describe(out);
    EXPECT_TRUE(d.pending());
    // Emptied so that the next comparison sees only what the timeout gave.
    out.clear();
    d.timeout(out);
    EXPECT_EQ(out, c.after) << describe(out);
    EXPECT_FALSE(d.pending());
    // The decoder starts afresh.
    out.clear();
    // A complete sequence is the test here, since any byte left over from before would spoil the
    // arrow.
    d.feed("\x1b[Bq", out);
    EXPECT_EQ(out, (Keys{keys::down, ch('q')}));
  }
}

TEST(KeyDecoder, TimeoutWithNothingPendingGivesNothing) {
  KeyDecoder d;
  Keys out;
  d.feed("ab", out);
  EXPECT_FALSE(d.pending());
  d.timeout(out);
  EXPECT_EQ(out, (Keys{ch('a'), ch('b')}));
}

TEST(KeyDecoder, BrokenSequenceGivesWayToTheByteThatBrokeIt) {
  // Ctrl-C cannot be part of a sequence. The started one is dropped because it already had
  // parameters, and the Ctrl-C and z count as typed.
  EXPECT_EQ(decodeWhole("\x1b[1;\x03z"), (Keys{keys::ctrl('c'), ch('z')}));
  // No parameter had come yet, so Esc and [ are given as keys before the Ctrl-A.
  EXPECT_EQ(decodeWhole("\x1b[\x01"), (Keys{keys::esc, ch('['), keys::ctrl('a')}));
  // The second Esc settles the first two bytes as Alt-O and itself begins the arrow.
  EXPECT_EQ(decodeWhole("\x1bO\x1b[A"), (Keys{keys::alt('o'), keys::up}));
}

TEST(KeyDecoder, GarbageIsBoundedAndSkippedToItsEnd) {
  KeyDecoder d;
  Keys out;
  d.feed("\x1b[", out);
  for (int i = 0; i < 10000; ++i) {
    d.feed(i % 2 ? ";" : "7", out);
    // However long the line sends parameters, the decoder must not hold more than maxSequence
    // bytes of them.
    ASSERT_LE(d.buffered(), KeyDecoder::maxSequence);
  }
  // The H ends the sequence. In a short one it would mean Home, but after so much garbage it gives
  // no key, and only x and y are typed.
  d.feed("1;2Hxy", out);
  EXPECT_EQ(out, (Keys{ch('x'), ch('y')}));
  EXPECT_FALSE(d.pending());

  // Ended by a byte that cannot belong to it, which counts as typed: fed in pieces and whole.
  out.clear();
  d.feed("\x1b[" + std::string(100, '9'), out);
  // The skipping has to carry on from one feed to the next: the 9s come in two pieces, and the
  // Ctrl-B after them ends it.
  d.feed(std::string(100, '9') + "\x02q", out);
  EXPECT_EQ(out, (Keys{keys::ctrl('b'), ch('q')}));
  EXPECT_EQ(decodeWhole("\x1b[" + std::string(5000, '9') + "\x02q"),
            (Keys{keys::ctrl('b'), ch('q')}));

  // A pause ends the skipping.
  out.clear();
  d.feed("\x1b[" + std::string(200, '1'), out);
  // Still pending while it skips, so a caller that goes by pending knows a timeout is due.
  EXPECT_TRUE(d.pending());
  d.timeout(out);
  d.feed("q", out);
  EXPECT_EQ(out, Keys{ch('q')});
}

TEST(KeyDecoder, EveryHighGlyphTypedAsUtf8GivesItsByte) {
  std::string text;
  Keys expected;
  for (int b = 128; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // The byte goes through the table to Unicode and is typed as UTF-8, so the decoder has to find
    // the way back to the same byte.
    appendUtf8(text, cp437ToUnicode(byte));
    expected.push_back(Key::character(byte));
  }
  EXPECT_EQ(decodeWhole(text), expected);
  EXPECT_EQ(decodeByteByByte(text), expected);
}

TEST(KeyDecoder, Utf8WithoutAGlyphOrInvalid) {
  struct Utf8Case {
    const char* what;
    std::string bytes;
    Keys keys;
  };
  // A valid character without a glyph is dropped, and so is one whose glyph has a control code, as
  // it would act as that key. Bytes that are not valid UTF-8 stand for themselves, one key each:
  // C0 AF is an overlong slash and must not become a slash, and ED A0 80 would be a surrogate. An
  // alias gives the byte of a look-alike, such as beta for 225.
  const Utf8Case cases[] = {
      {"no glyph",
       "\xe2\x82\xac"
       "a\xf0\x9f\x98\x80"
       "b",
       {ch('a'), ch('b')}},
      {"glyph of a control code",
       "\xe2\x98\xba\xe2\x8c\x82"
       "a",
       {ch('a')}},
      {"alias", "\xce\xb2\xc3\xb8", {Key::character(225), Key::character(237)}},
      {"Latin-1 byte", "\xe9t\xe9", {Key::character(0xE9), ch('t'), Key::character(0xE9)}},
      {"lone continuation", "\x80\xbf", {Key::character(0x80), Key::character(0xBF)}},
      {"overlong",
       "\xc0\xaf\xe0\x80\xaf",
       {Key::character(0xC0), Key::character(0xAF), Key::character(0xE0), Key::character(0x80),
        Key::character(0xAF)}},
      {"surrogate",
       "\xed\xa0\x80",
       {Key::character(0xED), Key::character(0xA0), Key::character(0x80)}},
      {"lead before Esc", "\xc3\x1b[A", {Key::character(0xC3), keys::up}},
      {"Alt with a UTF-8 letter", "\x1b\xc3\xa9", {keys::esc, Key::character(130)}},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(decodeWhole(c.bytes), c.keys) << c.what << ": " << describe(decodeWhole(c.bytes));
    EXPECT_EQ(decodeByteByByte(c.bytes), c.keys) << c.what;
  }
}

TEST(Cp437, UnicodeMapsBackToEveryByte) {
  // Going there and back must give the same number, so no two of these bytes may share a code
  // point.
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << b;
  EXPECT_EQ(unicodeToCp437(U' '), 32);
  // The euro sign is not in code page 437, and -1 says so.
  EXPECT_EQ(unicodeToCp437(U'\u20ac'), -1);
  // The control code 0x7F has no byte, although byte 127 does have a glyph: that glyph has a code
  // point of its own, which the loop above maps back.
  EXPECT_EQ(unicodeToCp437(0x7F), -1);
  EXPECT_EQ(unicodeToCp437(0x1F600), -1);
}

}  // namespace
}  // namespace wren
