// WRENFILE, which anything may have written: every entry taken from it names a plain file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cards/file_list.h"
#include "platform/files/file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entries =
      wren::fileListEntries(std::string_view(reinterpret_cast<const char*>(data), size));
  if (entries.size() > static_cast<std::size_t>(wren::fileListSlots)) __builtin_trap();
  for (const std::string& entry : entries) {
    if (entry.size() > 12) __builtin_trap();
    if (!wren::isPlainName(wren::fileNameOfEntry(entry))) __builtin_trap();
  }
  return 0;
}
