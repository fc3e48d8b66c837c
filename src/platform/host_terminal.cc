/*
 * Holds the two descriptors and a started flag. A fetch spends its whole wait asleep on the
 * caller's clock, then returns false without adding a key.
 */
#include "platform/host_terminal.h"

namespace wren {

HostTerminal::HostTerminal(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}
HostTerminal::~HostTerminal() { stop(); }
void HostTerminal::start() { started_ = true; }
void HostTerminal::stop() { started_ = false; }
void HostTerminal::suspend() {}
void HostTerminal::resume() {}
void HostTerminal::present(const VideoMemory&) {}
void HostTerminal::bell() {}
bool HostTerminal::fetch(Keyboard&, Clock& clock, double waitSeconds) {
  clock.sleep(waitSeconds);
  return false;
}

}  // namespace wren
