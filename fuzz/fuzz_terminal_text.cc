// Text received on a call, in pieces the input chooses, through the terminal's filter and onto
// its screen: no line feed or form feed is left to print, and the text stays on rows 1 to 24,
// never reaching the status row below them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "screen/primitives.h"
#include "screen/snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wren::Host host(wren::Clock::simulated(wren::Date{1992, 6, 15}, 36000));
  host.video.setPages(0, 0);
  wren::setColour(host, 15, 4);
  host.video.setTextView(1, 24);
  host.video.clearScreen();
  wren::printAt(host, 25, 1, std::string(80, '\xB1'), 9, 4);
  wren::setColour(host, 15, 4);
  host.video.locate(1, 1);
  const wren::Page before = host.video.visible();

  std::size_t at = 0;
  while (at < size) {
    const std::size_t piece = std::min<std::size_t>(data[at] % 64 + 1, size - at);
    std::string chunk(reinterpret_cast<const char*>(data + at), piece);
    at += piece;
    wren::filterTerminalText(host, chunk);
    if (chunk.find_first_of("\n\f\b") != std::string::npos) __builtin_trap();
    host.video.printControl(chunk);
    const wren::Cursor& c = host.video.cursor();
    if (c.row < 1 || c.row > 24 || c.col < 1 || c.col > 80) __builtin_trap();
  }
  for (int col = 1; col <= 80; ++col)
    if (!(host.video.at(0, 25, col) == before[static_cast<std::size_t>(24 * 80 + col - 1)]))
      __builtin_trap();
  return 0;
}
