/*
 * Holds the prebuilt help box up until a key, which is discarded.
 */
#include "terminal/terminal_help.h"

#include "platform/host.h"
#include "terminal/terminal_box.h"

namespace wren {

void showTerminalHelp(Terminal& t) {
  withTerminalBox(t.host, 3, 22, t.helpBox, [&] { t.host.waitKey(); });
}

}  // namespace wren
