// The bytes a key sends in ANSI mode: what programs reading an ANSI terminal expect for the
// cursor and editing keys; every other key goes as in glyph mode.
#pragma once

#include <string>

#include "platform/terminal/key.h"

namespace wren {

std::string ansiKeyBytes(Key key);

}  // namespace wren
