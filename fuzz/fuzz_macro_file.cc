// MACRO.PRM as any editor or disk might leave it: at most twelve macros are read, and those
// the writer can store read back the same after a round through the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/macros.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> items =
      wren::parseMacroFile(std::string(reinterpret_cast<const char*>(data), size));
  if (items.size() > 12) __builtin_trap();
  wren::MacroTexts macros;
  bool storable = true;
  for (std::size_t n = 0; n < items.size(); ++n) {
    macros[n] = items[n];
    storable = storable && items[n].find_first_of("\"\r\n") == std::string::npos;
  }
  if (!storable) return 0;
  const std::vector<std::string> back = wren::parseMacroFile(wren::formatMacroFile(macros));
  if (back != std::vector<std::string>(macros.begin(), macros.end())) __builtin_trap();
  return 0;
}
