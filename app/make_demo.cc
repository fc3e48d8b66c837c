// Makes a ready demo directory: WREN.PRM with the factory values and a WREN.WFL of invented
// contacts, unless they are there already; the area-code table shipped with the program too.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/demo.h"
#include "platform/error.h"
#include "platform/files.h"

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
  if (argc != 2) {
    std::fputs("usage: wren_make_demo DIRECTORY\n", stderr);
    return 2;
  }
  if (!wren::makeDemoDirectory(argv[1])) return 1;
  return copyAreaTable() ? 0 : 1;
}
