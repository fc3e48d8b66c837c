/*
 * Runs a write path once to count its file operations, then once for each pairing of fault and
 * operation, so four operations make 1 + 3 * 4 = 13 runs.
 */
#include "support/fault_sweep.h"

#include <gtest/gtest.h>

namespace wren::test {

std::int64_t sweepFaults(const std::function<void(FaultPlan&, const std::string&)>& run) {
  FaultPlan counting;
  run(counting, "no fault");
  const std::int64_t operations = counting.seen;
  EXPECT_GT(operations, 0) << "the path changed no file";
  const struct {
    FileFault fault;
    const char* name;
  } faults[] = {{FileFault::crash, "crash"},
                {FileFault::ioError, "I/O error"},
                {FileFault::diskFull, "full disk"}};
  for (const auto& f : faults) {
    // Operations are numbered from 1; when none were counted, only the clean run takes place.
    for (std::int64_t n = 1; n <= operations; ++n) {
      FaultPlan plan{.at = n, .fault = f.fault};
      run(plan, std::string(f.name) + " at operation " + std::to_string(n) + " of " +
                    std::to_string(operations));
    }
  }
  return operations;
}

bool underFaults(FaultPlan& plan, const std::function<void()>& path) {
  ScopedFaultPlan planted(plan);
  try {
    path();
  } catch (const SimulatedCrash&) {
    return true;
  }
  return false;
}

}  // namespace wren::test
