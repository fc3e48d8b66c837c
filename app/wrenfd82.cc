// wrenfd82: the card file, its utilities and the Farwire terminal.
#include <unistd.h>

#include <cstdio>

#include "app/program_options.h"
#include "cards/label_printer.h"
#include "core/program.h"
#include "platform/host.h"
#include "platform/terminal/host_terminal.h"
#include "session/main_loop.h"

namespace {

// Answers the options first, then insists that standard input and output are both terminals, and
// only then runs the main loop on a host whose display and keys are one HostTerminal. The loop's
// result becomes the exit status.
constexpr wren::app::ProgramText text = {
    "wrenfd82", "wrenfd82 [--help | --version]",
    "\n"
    "The card file: browse, add, change, find, print and dial the cards of the current\n"
    "directory, with a calendar, a notepad, area codes, a program menu and the Farwire\n"
    "terminal. It works in the current directory, which must hold WREN.PRM; `wrenfold`\n"
    "starts it in a card directory of your own.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "See wrenfd82(1) and wrenfold-files(5).\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto status = wren::app::answerOptions(argc, argv, text)) return *status;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("wrenfd82: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  wren::Host host(wren::Clock::real());
  wren::useLabelSheets(host.printer);
  wren::HostTerminal terminal;
  host.display = &terminal;
  host.keySource = &terminal;
  terminal.start();
  // A closed terminal window or a SIGTERM ends the program as Alt-X does.
  terminal.endOnRequest();
  wren::Program program(host);
  int status = wren::runWrenfold(program);
  terminal.stop();
  // Said once the user's own screen is back, where it stays to be read.
  if (status == wren::missingSettings)
    std::fputs("wrenfd82: no WREN.PRM in this directory; run wrenfold, or copy WREN.PRM here\n",
               stderr);
  return status;
}
