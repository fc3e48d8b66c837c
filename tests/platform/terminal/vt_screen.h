// A small VT/xterm screen for tests: it interprets what the renderer and the host terminal
// write and records anything it does not understand, so tests can check what a user sees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wren::test {

// Colours as the terminal holds them: the default, an index of the 16 ANSI colours (ANSI
// order: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8..15 bright),
// or a 24-bit value.
struct VtColour {
  enum Kind { standard, indexed, rgb } kind = standard;
  std::uint32_t value = 0;
  friend bool operator==(VtColour, VtColour) = default;
  static VtColour ansi(int n) { return {indexed, static_cast<std::uint32_t>(n)}; }
  static VtColour direct(std::uint32_t v) { return {rgb, v}; }
};

struct VtCell {
  char32_t ch = ' ';
  VtColour fg;
  VtColour bg;
  bool blink = false;
};

class VtScreen {
 public:
  VtScreen(int rows, int cols);

  void feed(std::string_view bytes);
  const VtCell& at(int row, int col) const;  // from 1
  // The characters of a row as UTF-8, trailing blanks dropped.
  std::string rowText(int row) const;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;
  int cursorStyle = 0;    // the last DECSCUSR number
  int consoleCursor = 0;  // the last Linux console CSI ? n c
  bool autoWrap = true;
  bool altScreen = false;
  // Some terminals do not let auto-wrap be switched off; the bottom right cell must still
  // not scroll there.
  bool honourAutoWrapMode = true;
  // Scrolls caused by printing past the last column, which the program never wants, and
  // reverse scrolls.
  int scrolls = 0;
  int reverseScrolls = 0;
  int bells = 0;
  // Sequences not understood, control bytes that would act instead of showing, bad UTF-8.
  std::vector<std::string> problems;

 private:
  void print(char32_t ch);
  void control(unsigned char byte);
  void escape(unsigned char final);
  void csi(unsigned char final);
  void sgr();
  void lineFeed();
  void reverseIndex();
  void clear();
  VtCell& cell(int row, int col);

  enum class State { ground, escape, charset, csi, utf8 };
  int rows_;
  int cols_;
  std::vector<VtCell> cells_;
  std::vector<VtCell> otherBuffer_;
  VtCell pen_;
  bool pendingWrap_ = false;
  int marginTop_ = 1;
  int marginBottom_;
  int savedRow_ = 1;
  int savedCol_ = 1;
  // ESC 7 and ESC 8.
  int cursorSavedRow_ = 1;
  int cursorSavedCol_ = 1;
  State state_ = State::ground;
  std::string params_;
  char32_t utf8Value_ = 0;
  int utf8Left_ = 0;
};

}  // namespace wren::test
