/*
 * Turns each input byte into one character key, appended to out in order.
 */
#include "platform/key_decoder.h"

namespace wren {

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  for (char c : bytes) out.push_back(Key::character(static_cast<std::uint8_t>(c)));
}
void KeyDecoder::timeout(std::vector<Key>&) {}

}  // namespace wren
