// The help panel beside the card stack: the movement keys and the Alt-key commands.
#pragma once

namespace wren {

struct Host;

// Shows the panel when `shown` is 0 and hides it when 1, then flips the flag. Hiding draws
// the same text blue on blue, so the text stays in the cells either way.
void toggleHelpPanel(Host& host, int& shown);

}  // namespace wren
