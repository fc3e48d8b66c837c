// What the program writes to the built-in modem, in pieces the input chooses, with time moving
// on between them and calls answered, refused, failing or dropped as the input says: the modem
// keeps its registers in range, has carrier exactly on line, and never asks for two calls.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/line/hayes_modem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using wren::HayesModem;
  HayesModem modem;
  double now = 0;
  bool calling = false;
  std::size_t at = 0;
  while (at < size) {
    // Each piece: a control byte (its length, how the line answers, how long it waits), then
    // the bytes the program writes.
    const std::uint8_t control = data[at++];
    const std::size_t piece = std::min<std::size_t>(control & 0x1f, size - at);
    modem.fromProgram(std::string_view(reinterpret_cast<const char*>(data + at), piece), now);
    at += piece;
    now += (control >> 5) * 0.4;
    // As the modem's owner does: the end of a call first, then a call to place.
    if (modem.takeHangUp()) calling = false;
    if (auto request = modem.takeDialRequest()) {
      if (calling) __builtin_trap();
      calling = true;
    }
    if (calling) {
      switch (control % 4) {
        case 0: modem.callAnswered(now); break;
        case 1: modem.callRefused(now); break;
        case 2: modem.callFailed(now); break;
        default: break;
      }
      if (control % 4 != 3) calling = false;
    } else if (control % 7 == 0 && modem.carrier()) {
      modem.callDropped();
    }
    modem.tick(now);
    modem.takeToProgram();
    modem.takeToRemote();
    for (int n = 0; n < HayesModem::registerCount; ++n)
      if (modem.sRegister(n) < 0 || modem.sRegister(n) > 255) __builtin_trap();
    const bool online = modem.state() == HayesModem::State::online ||
                        modem.state() == HayesModem::State::onlineCommand;
    if (modem.carrier() != online) __builtin_trap();
  }
  return 0;
}
