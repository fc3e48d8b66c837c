// Makes a ready demo directory: WREN.PRM with the factory values and a WREN.WFL of invented
// contacts, unless they are there already, the phone book of the demo's remote system, and the
// area-code table shipped with the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/demo.h"
#include "platform/error.h"
#include "platform/files/files.h"

namespace {

// The demo's WRENAREA.TXT is the table of data/, unless the directory has one of its own.
bool copyAreaTable() {
  try {
    if (!wren::fileExists("WRENAREA.TXT"))
      wren::writeWholeFile("WRENAREA.TXT",
                           wren::readWholeFile(std::string(WREN_DATA_DIR) + "/WRENAREA.TXT"));
  } catch (const wren::PlatformError& e) {
    std::fprintf(stderr, "cannot copy the area-code table: %s\n", e.what());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The optional port is where the demo's remote system listens, for the phone book.
  int remotePort = 0;
  if (argc == 3) remotePort = std::atoi(argv[2]);
  if ((argc != 2 && argc != 3) || remotePort < 0 || remotePort > 65535) {
    std::fputs("usage: wren_make_demo DIRECTORY [REMOTE_PORT]\n", stderr);
    return 2;
  }
  if (!wren::makeDemoDirectory(argv[1], remotePort)) return 1;
  return copyAreaTable() ? 0 : 1;
}
