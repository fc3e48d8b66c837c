// "wflcards sync CARDS.WFL VDIR" from its arguments.
#pragma once

#include <string>
#include <vector>

#include "contacts/command_line.h"

namespace wren::contacts {

// 0 when everything synced, 1 when a file or a card was skipped or the run refused (and
// changed nothing), 2 on a failure.
int runSync(const std::vector<std::string>& args, const Console& console, const Clock& clock);

// "wflcards resolve [--prefer wrenfold|vdir] CARDS.WFL A B", vdirsyncer's conflict command:
// 0 with both files holding the merged card, 2 on failure (vdirsyncer then stops).
int runResolve(const std::vector<std::string>& args, const Console& console);

}  // namespace wren::contacts
