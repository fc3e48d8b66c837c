// Running other programs: a command line through /bin/sh, or the user's shell for interactive
// use. The host terminal is lent to the child and taken back afterwards.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wren {

struct Host;

struct ChildRun {
  // Added to the child's environment, replacing a variable of the same name.
  std::vector<std::pair<std::string, std::string>> environment;
  // A directory appended last to the child's PATH; empty for none.
  std::string pathLast;
  // When set, called instead of a plain wait: it must wait for the child and return its wait
  // status (as waitpid gives it). Whoever relays a device to the child does it in here.
  std::function<int(pid_t)> supervise;
  // The directory the child starts in (relative to ours); empty for ours.
  std::string directory;
  // The program's visible page stays on the lent screen for the child (the screen the caller
  // cleared for it, with its notice and status line), the cursor where the page has it, and
  // the current colour for what the child writes. Otherwise the child gets the normal screen
  // as the user left it.
  bool showScreen = false;
};

// Runs `line` with /bin/sh -c and waits for it. While it runs the host terminal is the
// child's: cooked mode, the normal screen, the cursor shown, and the child's process group in
// the foreground, so Ctrl-C and Ctrl-Z reach it and not us. Afterwards the terminal is taken
// back and redrawn whole, and the working directory is what it was. Never throws for the
// child: the result is its exit status, 128 + the signal that killed it, or -1 when it could
// not be started at all.
int runCommandLine(Host& host, const std::string& line, const ChildRun& run = {});

// As runCommandLine for the user's shell ($SHELL, else /bin/sh; a $SHELL that cannot be
// started falls back to /bin/sh), run interactively. Typing EXIT ends it as exit does, in
// bash, zsh and the POSIX shells, without the user's own start-up files being changed.
int runInteractiveShell(Host& host, const ChildRun& run = {});

}  // namespace wren
