// Looking for a card: Find jumps to a name by its beginning, Search Notes walks the file and
// stops at every card whose note holds a text.
#pragma once

#include "core/flow.h"
#include "platform/terminal/key.h"

namespace wren {

struct Program;

// The most cards the note search takes in one table, as many as a card file can hold.
inline constexpr int searchTableSlots = 32767;

// Asks for the beginning of a name and shows the card it finds, or "Name not on list".
Next findName(Program& program, Key& key);

// Asks for a text and shows, one after another, each card whose note holds it, letter case
// aside; the user steps on with Enter, dials with Alt-D or stops with Esc.
Next searchNotes(Program& program, Key& key);

}  // namespace wren
