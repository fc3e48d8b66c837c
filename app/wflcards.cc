// wflcards: contacts between card files and vCard or CSV, and a query for scripts.
#include <unistd.h>

#include "contacts/command_line.h"

int main(int argc, char** argv) {
  wren::contacts::Console console;
  if (isatty(STDERR_FILENO)) console.progress = stderr;
  return wren::contacts::runCommand(argc, argv, console, wren::Clock::real());
}
