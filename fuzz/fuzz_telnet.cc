// What a remote sends on a telnet call, in pieces the input chooses: every answer the decoder
// gives is a whole three-byte option command or a whole subnegotiation (the terminal type, the
// window size); no command draws more than one answer, the terminal type is told a few times
// at most, a subnegotiation never outlasts its bound; and data sent through the encoder comes
// back out of a decoder byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line/telnet.h"

namespace {

// The length of the whole command that starts the replies at `r`, or 0 when none does.
std::size_t wholeCommandAt(const std::string& replies, std::size_t r) {
  namespace telnet = wren::telnet;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(replies[i]); };
  if (r + 3 > replies.size() || at(r) != telnet::iac) return 0;
  if (at(r + 1) >= telnet::will) return 3;
  if (at(r + 1) != telnet::sb) return 0;
  for (std::size_t i = r + 2; i + 1 < replies.size(); ++i) {
    if (at(i) != telnet::iac) continue;
    if (at(i + 1) == telnet::se) return i + 2 - r;
    if (at(i + 1) != telnet::iac) return 0;
    ++i;  // a data byte 255, doubled
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  namespace telnet = wren::telnet;
  wren::TelnetCodec codec;
  std::string received, replies;
  std::size_t answered = 0;
  int typesTold = 0;
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t piece = std::min<std::size_t>(static_cast<unsigned char>(input[at]) % 16 + 1,
                                                    input.size() - at);
    const std::size_t before = replies.size();
    codec.decode(input.substr(at, piece), received, replies);
    at += piece;
    for (std::size_t r = before; r < replies.size();) {
      const std::size_t length = wholeCommandAt(replies, r);
      if (length == 0) __builtin_trap();
      const auto verb = static_cast<unsigned char>(replies[r + 1]);
      const auto option = static_cast<unsigned char>(replies[r + 2]);
      // The window size goes with the WILL that agrees to it: one answer, not two.
      if (verb != telnet::sb || option != telnet::windowSize) ++answered;
      if (verb == telnet::sb && option == telnet::terminalType) ++typesTold;
      r += length;
    }
  }
  if (received.size() > input.size()) __builtin_trap();
  // Every command the remote sent starts with an IAC, and each draws one answer at most.
  if (answered > static_cast<std::size_t>(std::count(input.begin(), input.end(), '\xff')))
    __builtin_trap();
  if (typesTold > wren::TelnetCodec::typeAnswers) __builtin_trap();
  // Whatever the input left unfinished (an IAC SB without its SE included), the data after
  // more than a subnegotiation's bound comes through.
  {
    wren::TelnetCodec after = codec;
    std::string tail, ignored;
    after.decode(std::string(wren::TelnetCodec::subBound + 2, 'x') + "TAIL", tail, ignored);
    if (tail.size() < 4 || tail.compare(tail.size() - 4, 4, "TAIL") != 0) __builtin_trap();
  }

  // The same bytes as data: out through one side's encoder, in through the other's decoder,
  // with the line binary or not, as the negotiation above left it on each side.
  std::string wire;
  codec.encode(input, wire);
  wren::TelnetCodec far;
  if (codec.sendsBinary()) {
    std::string none, agreed;
    far.decode(std::string("\xff\xfb\x00", 3), none, agreed);
  }
  std::string back, answers;
  far.decode(wire, back, answers);
  if (back != input) __builtin_trap();
  return 0;
}
