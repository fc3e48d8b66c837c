// ANSI mode's reading of the remote's bytes: a state machine that turns them into operations
// on the terminal area (ansi_screen.h). Text and the controls CR, LF, BS, BEL, HT and FF act;
// every other byte is a glyph of code page 437; a control sequence the terminal does not know
// is swallowed whole. Nothing of what it reads is ever passed on as it came.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal/ansi_screen.h"

namespace wren {

struct AnsiOutput {
  // Set by the caller: whether `text` is wanted (printer echo on).
  bool collectText = false;
  // Answers to the remote's reports (cursor position, status, attributes), to send back.
  std::string replies;
  // The text without its control sequences, for the printer.
  std::string text;
  // A media copy sequence switched printer echo: the feed stops just after it.
  enum class Printer { unchanged, on, off };
  Printer printer = Printer::unchanged;
};

class AnsiParser {
 public:
  // Reads bytes up to their end, or to just past a printer switch (ESC[5i, ESC[4i), which
  // the caller carries out before feeding the rest; returns how many bytes were read.
  std::size_t feed(std::string_view bytes, AnsiScreen& screen, AnsiOutput& out);

  // A string (OSC, DCS, APC, PM, SOS) longer than this is no string: what follows shows.
  static constexpr std::size_t stringBound = 4096;
  static constexpr int maxParams = 16;

 private:
  enum class State : unsigned char {
    ground, escape, escapeIntermediate, csi, csiIgnore, string, stringEscape
  };
  // CR, LF, BS, BEL, HT and FF, in text or inside a sequence; other controls do nothing.
  void control(unsigned char c, AnsiScreen& screen, AnsiOutput& out);
  void escapeFinal(unsigned char c, AnsiScreen& screen);
  // Carries out a CSI sequence; true when it switched the printer.
  bool csiFinal(unsigned char c, AnsiScreen& screen, AnsiOutput& out);
  void startCsi();
  int param(int i, int otherwise) const;

  State state_ = State::ground;
  bool oscString_ = false;
  std::size_t stringLength_ = 0;
  char private_ = 0;
  bool intermediate_ = false;
  bool anyParam_ = false;
  int current_ = 0;
  int params_[maxParams] = {};
};

// What a typed key's bytes show as in ANSI mode: printable bytes, Enter as a new line (CR LF)
// and Backspace as a rub-out (BS, space, BS); keys that send sequences show nothing.
std::string typedText(std::string_view typed);
// Half-duplex echo in ANSI mode: the typed text shown without disturbing a sequence the
// remote left unfinished. Returns the text shown, for the printer.
std::string echoTyped(AnsiScreen& screen, std::string_view typed);

}  // namespace wren
