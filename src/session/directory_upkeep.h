// The card directory's upkeep after a main screen is shown: the file list made again, the
// open card file's abandoned deletion file, and at the start what stopped programs left.
#pragma once

#include "core/program.h"

namespace wren {

// Does what program.upkeepDue asks, in one read of the directory's names, once whatever the
// screen shows has gone out to the terminal, and clears it. Nothing of it is the user's own
// command: a failure leaves the directory as it was, to be looked at again next time.
void doDirectoryUpkeep(Program& program);

}  // namespace wren
