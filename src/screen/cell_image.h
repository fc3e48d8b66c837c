// A saved piece of the screen, apart from the drawing primitives, so that the state that keeps
// one (the terminal's snapshot) does not bring them to every user of that state.
#pragma once

#include <cstddef>
#include <string>

namespace wren {

// A buffer of screen cells, two bytes per cell (character, attribute), row by row.
using CellImage = std::string;

inline CellImage makeCellImage(std::size_t bytes) { return CellImage(bytes, ' '); }

}  // namespace wren
