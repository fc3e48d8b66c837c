// The serial port description, built from the ComPort setting of WREN.PRM and the card's note.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/line/port_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    wren::parsePortDescription(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const wren::PlatformError&) {
    // A description the port cannot take is refused with an error number: that is its answer.
  }
  return 0;
}
