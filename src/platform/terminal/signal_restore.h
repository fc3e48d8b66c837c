// Putting the terminal back when the program dies of a signal or calls exit(), and noticing
// resizes. A signal handler can reach nothing but static storage, so this is the one place
// that keeps state outside the program's own structures; one terminal at a time uses it.
#pragma once

#include <termios.h>

#include <string_view>

namespace wren {

// From now on SIGTERM, SIGHUP, SIGINT, SIGQUIT, a crash or exit() first writes `restoreText`
// to outFd and puts `saved` (when given) back on inFd; the signal then takes its default
// course. SIGTSTP does the same and stops the program. SIGWINCH wakes resizeWakeFd(), and so
// does SIGCONT, which also makes takeContinued() true.
void installTerminalRestore(int inFd, int outFd, const termios* saved, std::string_view restoreText);
// From now on SIGTERM and SIGHUP ask the program to end as its own Quit does: the first one
// wakes resizeWakeFd() and makes takeEndRequest() true; a second while the program has not yet
// ended ends it at once, as without this.
void endOnRequest();
// Whether SIGTERM or SIGHUP asked the program to end (endOnRequest).
bool endRequested();

// Puts the previous signal actions back.
void removeTerminalRestore();
// While another program has the terminal there is nothing of ours to restore.
void armTerminalRestore(bool armed);

// The read end of a pipe that becomes readable when the terminal was resized; -1 if none.
int resizeWakeFd();
// Whether the terminal was resized since the last call; empties the pipe.
bool takeResize();
// Whether the program was continued after a stop since the last call.
bool takeContinued();

}  // namespace wren
