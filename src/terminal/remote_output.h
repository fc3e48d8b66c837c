// What the terminal sends to the remote during a call: typed keys and macros through the
// output queue, answers to the remote's reports at once. Nothing here ever waits for the
// line: what the line does not take now waits for the next pass of the on-line loop.
#pragma once

#include <string>

#include "terminal/terminal_state.h"

namespace wren {

// A typed key's bytes, queued; past the queue's bound they are refused with the bell, and
// false tells the caller not to echo or log them.
bool queueTyped(Terminal& t, const std::string& bytes);
// One pass of the on-line loop: the answers that wait, then the typed bytes that are due,
// as far as the line takes them now.
void sendDueOutput(Terminal& t);
// How long the on-line loop may sleep before something of this is due: until the next typed
// byte, a moment's look when the line takes nothing now, a large number when nothing waits.
double secondsToNextOutput(Terminal& t);
// The answers to the remote's reports in a received chunk.
void answerReports(Terminal& t, const std::string& replies);
// A transfer is about to take the line: the text typed for the remote goes first, at once,
// as the remote is then ready for a transfer's speed.
void sendAllOutput(Terminal& t);
// The call ended: nothing that waits is for anyone.
void dropOutput(Terminal& t);

}  // namespace wren
