// The commands that change the open card file: add, modify, delete, export and import.
#pragma once

#include "cardfile/card_file.h"
#include "core/flow.h"
#include "platform/terminal/key.h"

namespace wren {

struct Program;

// The most cards a file can hold: the card number is a 16-bit signed number on screen and in
// every table.
inline constexpr int maxCards = cardFileLimit;

Next addCard(Program& program, Key& key);
Next modifyCard(Program& program, Key& key);
Next deleteCard(Program& program, Key& key);
Next exportCard(Program& program, Key& key);
Next importCard(Program& program, Key& key);

}  // namespace wren
