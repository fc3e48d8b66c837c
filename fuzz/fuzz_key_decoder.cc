// Bytes from the host terminal, fed in pieces the input itself chooses, with timeouts between.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wren::KeyDecoder decoder;
  std::vector<wren::Key> keys;
  std::size_t at = 0;
  while (at < size) {
    // The first byte of each piece says how long it is and whether a timeout follows.
    const std::size_t piece = std::min<std::size_t>(data[at] & 0x3f, size - at - 1);
    const bool timeout = (data[at] & 0x40) != 0;
    ++at;
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), piece), keys);
    at += piece;
    if (timeout) decoder.timeout(keys);
    if (decoder.buffered() > wren::KeyDecoder::maxSequence) __builtin_trap();
  }
  decoder.timeout(keys);
  if (decoder.pending()) __builtin_trap();
  return 0;
}
