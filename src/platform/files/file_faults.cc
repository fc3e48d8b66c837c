#include "platform/files/file_faults.h"

#include <cerrno>

#include "platform/error.h"

namespace wren {

namespace detail {

FaultVerdict judge(FaultPlan& plan, FileOp op, bool needsRoom) {
  if (plan.crashed) return FaultVerdict::crash;
  ++plan.seen;
  if (plan.at != 0 && plan.seen == plan.at) {
    switch (plan.fault) {
      case FileFault::crash:
        plan.crashed = true;
        return FaultVerdict::crash;
      case FileFault::ioError:
        return FaultVerdict::fail;
      case FileFault::diskFull:
        plan.diskFull = true;
        break;
    }
  }
  if (plan.diskFull && plan.seen == plan.at) return FaultVerdict::fail;
  // A full disk stays full for what needs room; renames, removals, flushes and writes over
  // bytes already there still work on it.
  if (plan.diskFull && op == FileOp::write && needsRoom) return FaultVerdict::fail;
  return FaultVerdict::proceed;
}

}  // namespace detail

void raiseFault(FaultVerdict verdict, FileOp, const std::string& operation,
                const std::string& name) {
  if (verdict == FaultVerdict::crash) throw SimulatedCrash{};
  const FaultPlan* plan = detail::activeFaults;
  errno = plan != nullptr && plan->diskFull ? ENOSPC : EIO;
  throwErrno(operation, name);
}

}  // namespace wren
