/*
 * Cleans messages of control bytes, prints them as failures, and tells card files by name.
 */
#include "contacts/command_messages.h"

#include <cstdio>

#include "platform/ascii.h"

namespace wren::contacts {

std::string printable(std::string_view text) {
  std::string out;
  // The cast keeps UTF-8 bytes above 127, negative in a signed char, from counting as control
  // bytes.
  for (const char c : text) out += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
  return out;
}

int fail(const Console& console, const std::string& message) {
  std::fprintf(console.err, "wflcards: %s\n", printable(message).c_str());
  return 2;
}

bool isCardFileName(const std::string& name) {
  return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".wfl";
}

}  // namespace wren::contacts
