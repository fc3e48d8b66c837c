// A write path met by every planted fault in turn: first a run that only counts the path's
// file operations, then, for a crash, a failing disk and a full disk, one run with the fault
// at each of those operations. Each run sets up its own fresh directory, goes down the path
// under the plan it is given and looks at what the next start would find.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/file_faults.h"

namespace wren::test {

// `run` is given the plan to plant and a name for the run, for its failures. Returns the
// number of operations the clean run counted.
std::int64_t sweepFaults(const std::function<void(FaultPlan& plan, const std::string& where)>& run);

// Goes down `path` with the plan planted. Whether it stopped at the planted crash; a failure
// the path raises is left for the caller to take, as the program would.
bool underFaults(FaultPlan& plan, const std::function<void()>& path);

}  // namespace wren::test
