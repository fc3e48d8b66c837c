// The classic error number a call raises, for tests that check which failure a step reports.
#pragma once

#include "platform/error.h"

namespace wren::test {

// The number of the PlatformError the call raises, or 0 when it raises none.
template <typename F>
int errorOf(F&& call) {
  try {
    call();
  } catch (const PlatformError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace wren::test
