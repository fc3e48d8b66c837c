// The notices shown when the modem's port could not be opened.
#pragma once

namespace wren {

struct Host;

// Shows notice 1 (no channel to the modem) or 2 (the modem did not answer) on page 0 and
// waits for a key, which is dropped. Any other kind shows an empty frame and becomes 0.
void showModemNotice(Host& host, int& kind);

}  // namespace wren
