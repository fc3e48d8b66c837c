// Makes a ready demo directory: WREN.PRM with the factory values and a WREN.WFL of invented
// contacts, unless they are there already, and the phone book of the demo's remote system.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/demo.h"

int main(int argc, char** argv) {
  // The optional port is where the demo's remote system listens, for the phone book.
  int remotePort = 0;
  if (argc == 3) remotePort = std::atoi(argv[2]);
  if ((argc != 2 && argc != 3) || remotePort < 0 || remotePort > 65535) {
    std::fputs("usage: wren_make_demo DIRECTORY [REMOTE_PORT]\n", stderr);
    return 2;
  }
  return wren::makeDemoDirectory(argv[1], remotePort) ? 0 : 1;
}
