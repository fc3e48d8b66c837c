// Faults planted in the file operations, for tests that prove nothing is lost: the Nth write,
// rename, truncate, fsync or removal fails as a full disk or a failing disk would, or the
// program "crashes" there and writes nothing more. Without a plan the operations pay one test
// of a pointer.
#pragma once

#include <cstdint>
#include <string>

namespace wren {

enum class FileOp { write, rename, truncate, sync, remove };

enum class FileFault {
  diskFull,  // this operation and every later write that needs room fail with ENOSPC (a write
             // part-way)
  ioError,   // this one operation fails with EIO
  crash,     // the program stops here: this and every later change raise SimulatedCrash (a
             // write of more than a page part-way, as a kill can leave it)
};

// The stop of a simulated crash. It is no std::exception, so no handler of the program takes
// it for a failure to report and go on from; every file change after it raises it again, so a
// clean-up on the way out changes nothing either.
struct SimulatedCrash {};

struct FaultPlan {
  // The operation (counted from 1 over every kind) that meets the fault; 0 only counts.
  std::int64_t at = 0;
  FileFault fault = FileFault::crash;
  // Operations met so far.
  std::int64_t seen = 0;
  bool crashed = false;
  bool diskFull = false;
};

// What becomes of the operation about to run.
enum class FaultVerdict { proceed, fail, crash };

namespace detail {
inline FaultPlan* activeFaults = nullptr;
FaultVerdict judge(FaultPlan& plan, FileOp op, bool needsRoom);
}  // namespace detail

// Plants a plan for as long as the object lives; plans do not nest.
class ScopedFaultPlan {
 public:
  explicit ScopedFaultPlan(FaultPlan& plan) { detail::activeFaults = &plan; }
  ~ScopedFaultPlan() { detail::activeFaults = nullptr; }
  ScopedFaultPlan(const ScopedFaultPlan&) = delete;
  ScopedFaultPlan& operator=(const ScopedFaultPlan&) = delete;
};

// Whether a plan is planted: an operation then finds out what only the plan needs.
inline bool faultsPlanted() { return detail::activeFaults != nullptr; }

// Consulted by each file operation before it changes anything. needsRoom tells a write that
// makes the file longer from one over bytes already there, which a full disk still takes.
inline FaultVerdict fileFaultFor(FileOp op, bool needsRoom = true) {
  if (detail::activeFaults == nullptr) [[likely]]
    return FaultVerdict::proceed;
  return detail::judge(*detail::activeFaults, op, needsRoom);
}

// Whether a planted crash has happened: destructors then leave the disk as it is.
inline bool crashed() { return detail::activeFaults != nullptr && detail::activeFaults->crashed; }

// Raises what a verdict other than proceed means for an operation on a file: a PlatformError
// (disk full or I/O error, named by the operation and file) or SimulatedCrash.
[[noreturn]] void raiseFault(FaultVerdict verdict, FileOp op, const std::string& operation,
                             const std::string& name);

// Refuses any file access after a planted crash.
inline void refuseAfterCrash() {
  if (crashed()) throw SimulatedCrash{};
}

}  // namespace wren
