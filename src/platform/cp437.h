// Code page 437: the PC character set, shown as Unicode glyphs. It sits at the top of the
// platform layer, since the screen and the printer both turn its bytes into Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace wren {

// The Unicode code point of the glyph for a byte; control codes have their PC glyphs.
char32_t cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is the code point, or -1 when the PC has no such glyph. Besides the exact
// glyphs, a few characters that the PC's glyphs were commonly used for are taken (beta as the
// sharp s, the empty set and o-slash as phi, and so on).
int unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// The UTF-8 text of a byte string shown as PC glyphs.
std::string cp437ToUtf8(const std::string& bytes);

}  // namespace wren
