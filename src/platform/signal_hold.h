// A step that must be made whole or not at all (a note and the card that names it): the
// signals that end the program wait until it is done, and then end it as they would have.
#pragma once

#include <signal.h>

namespace wren {

class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, sig);
    held_ = sigprocmask(SIG_BLOCK, &ending, &before_) == 0;
  }
  ~EndingSignalsHeld() {
    if (held_) sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
  bool held_ = false;
};

}  // namespace wren
