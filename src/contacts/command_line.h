// wflcards' commands from their arguments: import, export and query, each with the exit
// status scripts rely on.
#pragma once

#include <cstdio>

#include "platform/clock.h"

namespace wren::contacts {

struct Console {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // Where a progress line goes during a long import: the terminal, or nullptr.
  std::FILE* progress = nullptr;
};

// Runs "import", "export" or "query". Import: 0 when every contact was taken whole, 1 when
// some were skipped as duplicates or not understood, or cut, 2 on a failure that changed
// nothing. Export:
// 0, or 2 on failure. Query: 0 when cards were found, 1 when none, 2 on failure.
int runCommand(int argc, const char* const* argv, const Console& console, const Clock& clock);

}  // namespace wren::contacts
