// Attribute bytes as SGR sequences: only what changed between two attributes is sent.
#pragma once

#include <cstdint>
#include <string>

namespace wren {

// The terminal's rendition is an attribute byte once one was sent; before that it is either
// unknown (another program may have left bold, reverse or anything) or the plain default
// just set by SGR 0.
inline constexpr int sgrUnknown = -1;
inline constexpr int sgrDefault = -2;

// Appends the SGR sequence that turns rendition `from` into attribute `to`; nothing when equal.
// With `brightBackgrounds` the top bit of an attribute is a bright background, not blinking.
void appendAttributeChange(std::string& out, int from, std::uint8_t to, bool trueColour,
                           bool brightBackgrounds = false);

}  // namespace wren
