// What a modem's reply to the dial command says: the call's result, looked for after the
// echo of the command when the reply holds it.
#pragma once

#include <cstddef>
#include <string>

namespace wren {

enum class DialResult { none, connect, busy, noCarrier };

struct DialReply {
  DialResult result = DialResult::none;
  // Where the remote's own text begins, after the result's line; the chunk's end when none.
  std::size_t remoteFrom = 0;
};

// Reads one chunk of the reply to a dial of `number`. The result words (CONNECT, BUSY,
// NO CARRIER, in that order) or their numeric forms (a line of digits alone, as under V0)
// count only after the echo of the number where the chunk holds one: a modem that answers
// quickly sends both in one chunk, and the number itself is digits.
DialReply readDialReply(const std::string& chunk, const std::string& number);

}  // namespace wren
