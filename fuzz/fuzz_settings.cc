// WREN.PRM as any editor or disk might leave it: read, written back, read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const wren::Settings settings =
      wren::parseSettings(std::string(reinterpret_cast<const char*>(data), size));
  // What the writer makes of values without quotes or line ends reads back as the same values.
  bool plain = true;
  const auto check = [&](const std::string& v) {
    plain = plain && v.find_first_of("\"\r\n") == std::string::npos &&
            (v.empty() || (v.front() != ' ' && v.back() != ' '));
  };
  check(settings.comPort);
  check(settings.dialMode);
  check(settings.defaultFile);
  check(settings.modemString);
  check(settings.dialModifier);
  for (const std::string& v : settings.menuTitles) check(v);
  for (const std::string& v : settings.menuPaths) check(v);
  if (plain && !(wren::parseSettings(wren::formatSettings(settings)) == settings)) __builtin_trap();
  return 0;
}
