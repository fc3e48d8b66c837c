// A card file from elsewhere, any length and any bytes: opened and counted, every card read,
// then sorted and a card looked up as the card commands do.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/card_order.h"
#include "core/program.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/host.h"

namespace {

// The card file's place in one scratch directory for the whole run, in memory where there is
// such a file system (every rewrite flushes to the disk). The current directory stays: the
// fuzzer reads its corpus by relative names.
const std::string& cardFilePath() {
  static const std::string path = [] {
    char inMemory[] = "/dev/shm/wren-fuzz-XXXXXX";
    char onDisk[] = "/tmp/wren-fuzz-XXXXXX";
    char* pattern = ::mkdtemp(inMemory) != nullptr ? inMemory : ::mkdtemp(onDisk);
    if (pattern == nullptr) __builtin_trap();
    static std::string directory = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(directory, ignored);
    });
    return directory + "/FUZZ.WFL";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = cardFilePath();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wren::writeWholeFile(path, bytes);
  wren::Host host(wren::Clock::simulated({2026, 1, 1}, 0));
  wren::Program program(host);
  program.cardFileName = path;
  program.cardFile.open(path);
  const int count = program.cardFile.countCards();
  if (count != wren::cardCountForLength(static_cast<std::int64_t>(size))) __builtin_trap();
  for (int n = 1; n <= count; ++n) program.card = program.cardFile.readCard(n);
  program.cardCount = count;
  program.currentCard = 1;
  try {
    wren::SortTable table;
    wren::sortCards(program, table);
    // Sorted, the file keeps every byte it held, a partial last record filled with spaces.
    const std::string sorted = wren::readWholeFile(path);
    if (count > 1 && sorted.size() != (size + 207) / 208 * 208) __builtin_trap();
    if (program.cardCount >= 1)
      wren::locateCard(program, bytes.substr(0, std::min<std::size_t>(size, 8)));
  } catch (const wren::PlatformError&) {
  }
  program.cardFile.close();
  return 0;
}
