// wflcards: contacts between card files and vCard or CSV, and a query for scripts.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "contacts/command_line.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("wflcards %s\n", WREN_VERSION);
    return 0;
  }
  wren::contacts::Console console;
  if (isatty(STDERR_FILENO)) console.progress = stderr;
  return wren::contacts::runCommand(argc, argv, console, wren::Clock::real());
}
