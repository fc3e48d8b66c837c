// Moving between cards, and the keys display switch: commands of the main screen.
#pragma once

#include "core/flow.h"
#include "platform/terminal/key.h"

namespace wren {

struct Program;

Next nextCard(Program& program, Key& key);
Next previousCard(Program& program, Key& key);
// Seven cards on or back: only with eight cards or more, since seven show at once.
Next sevenCardsOn(Program& program, Key& key);
Next sevenCardsBack(Program& program, Key& key);
Next firstCard(Program& program, Key& key);
Next lastCard(Program& program, Key& key);
Next toggleKeysDisplay(Program& program, Key& key);

}  // namespace wren
