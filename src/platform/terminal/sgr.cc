/*
 * Builds a single SGR escape sequence that takes the terminal from one rendition to another,
 * sending only the parts that differ. appendAttributeChange compares blink, foreground and
 * background, and the helpers append their parameters to the same string, sharing a `first` flag
 * that places the semicolons. Nothing is kept between calls, so the caller has to supply the
 * previous rendition each time.
 */
#include "platform/terminal/sgr.h"

#include <array>

namespace wren {

namespace {

// The PC palette orders blue, green, red as bits 0, 1, 2; ANSI orders red, green, blue.
constexpr std::array<int, 8> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text palette, so that 24-bit terminals show the colours exactly.
constexpr std::array<std::uint32_t, 16> vgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Appends a number without locale or allocation.
void appendNumber(std::string& out, unsigned n) {
  // Room for values up to 9999; the largest passed here is a colour component of 255. Digits come
  // out lowest first and are then appended in reverse.
  char digits[4];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

void appendParam(std::string& out, bool& first, unsigned n) {
  if (!first) out += ';';
  first = false;
  appendNumber(out, n);
}

// 38 or 48 with the VGA colour as 2;r;g;b.
void appendRgb(std::string& out, bool& first, unsigned selector, int colour) {
  std::uint32_t rgb = vgaRgb[static_cast<std::size_t>(colour)];
  appendParam(out, first, selector);
  appendParam(out, first, 2);
  appendParam(out, first, (rgb >> 16) & 0xff);
  appendParam(out, first, (rgb >> 8) & 0xff);
  appendParam(out, first, rgb & 0xff);
}

void appendForeground(std::string& out, bool& first, int fg, bool trueColour) {
  if (trueColour) return appendRgb(out, first, 38, fg);
  // Bit 3 picks the bright range: colour 12 gives 90 + ansiOfPc[4] = 91, colour 4 gives 31.
  unsigned base = (fg & 8) ? 90 : 30;
  appendParam(out, first, base + static_cast<unsigned>(ansiOfPc[static_cast<std::size_t>(fg & 7)]));
}

void appendBackground(std::string& out, bool& first, int bg, bool trueColour) {
  if (trueColour) return appendRgb(out, first, 48, bg);
  const unsigned base = (bg & 8) ? 100 : 40;
  appendParam(out, first, base + static_cast<unsigned>(ansiOfPc[static_cast<std::size_t>(bg & 7)]));
}

}  // namespace

void appendAttributeChange(std::string& out, int from, std::uint8_t to, bool trueColour,
                           bool brightBackgrounds) {
  // An empty parameter list would be ESC[m, which resets everything, so equal renditions must send
  // nothing.
  if (from == to) return;
  out += "\x1b[";
  bool first = true;
  if (from == sgrUnknown) appendParam(out, first, 0);
  // Both sentinels are negative. Neither says which colours are showing, so both colours are then
  // sent in full.
  const bool fromKnown = from >= 0;
  const int fg = to & 15;
  if (brightBackgrounds) {
    // The background takes all four bits, and nothing blinks.
    const int bg = (to >> 4) & 15;
    if (!fromKnown || (from & 15) != fg) appendForeground(out, first, fg, trueColour);
    if (!fromKnown || ((from >> 4) & 15) != bg) appendBackground(out, first, bg, trueColour);
    out += 'm';
    return;
  }
  // The guard matters: sgrDefault is -2, which has bit 7 set and would otherwise pass for
  // blinking.
  const bool blinkFrom = fromKnown && (from & 0x80);
  const bool blinkTo = to & 0x80;
  if (blinkFrom != blinkTo) appendParam(out, first, blinkTo ? 5 : 25);
  const int bg = (to >> 4) & 7;
  if (!fromKnown || (from & 15) != fg) appendForeground(out, first, fg, trueColour);
  if (!fromKnown || ((from >> 4) & 7) != bg) appendBackground(out, first, bg, trueColour);
  out += 'm';
}

}  // namespace wren
