// The program-wide error reporter: a one-line message on row 25, a key, and where to go on.
#pragma once

#include <string>

#include "core/flow.h"
#include "platform/error.h"

namespace wren {

struct Program;

// The message for an error number, without " - PRESS ANY KEY"; empty for the numbers that
// show no message (57) or a modem notice (24, 68).
std::string errorMessage(int number);

// Shows a message on row 25 with " - PRESS ANY KEY", waits for the key and blanks the row;
// the program goes on at the command loop, as after a failure that has a message.
Next reportMessage(Program& program, const std::string& message);

// Shows the failure and returns where the program goes on: the command loop after a message,
// the rebuilt main screen after a device failure.
Next reportError(Program& program, int number);
// The same for a failure that may carry a message of its own, which is shown instead.
Next reportError(Program& program, const PlatformError& failure);

}  // namespace wren
