// "wflcards sync CARDS.WFL VDIR" from its arguments.
#pragma once

#include <string>
#include <vector>

#include "contacts/command_line.h"

namespace wren::contacts {

// 0 when everything synced, 1 when a file or a card was skipped or the run refused (and
// changed nothing), 2 on a failure.
int runSync(const std::vector<std::string>& args, const Console& console, const Clock& clock);

}  // namespace wren::contacts
