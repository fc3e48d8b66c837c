// Makes a ready demo directory: WREN.PRM with the factory values and a WREN.WFL of invented
// contacts, unless they are there already.
#include <unistd.h>

#include <cstdio>

#include "core/demo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: wren_make_demo DIRECTORY\n", stderr);
    return 2;
  }
  return wren::makeDemoDirectory(argv[1]) ? 0 : 1;
}
