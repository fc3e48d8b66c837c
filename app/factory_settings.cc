// Writes the factory WREN.PRM to the path given: the file the installation ships, made by the
// program's own writer so that it always says what a first start would.
#include <cstdio>

#include "core/settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: wren_factory_settings OUTPUT\n", stderr);
    return 2;
  }
  const std::string text = wren::formatSettings(wren::Settings{});
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
