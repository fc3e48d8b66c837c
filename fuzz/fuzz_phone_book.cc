// A phone book file as anyone might write it: every entry has a number of digits and a host
// the network can be asked for, and dialling an entry's number leads to an entry of that
// number; a dial string is only ever looked up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line/phone_book.h"

namespace {

bool plainHost(const std::string& host) {
  if (host.empty()) return false;
  for (const char c : host)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return true;
}

bool sane(const wren::DialTarget& t) { return plainHost(t.host) && t.port >= 1 && t.port <= 65535; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<wren::PhoneBookEntry> book = wren::parsePhoneBook(text);
  for (const wren::PhoneBookEntry& e : book) {
    if (e.digits.empty() || e.digits.find_first_not_of("0123456789") != std::string::npos)
      __builtin_trap();
    if (!sane(e.target)) __builtin_trap();
    const auto found = wren::dialTarget(e.digits, book);
    if (!found || !sane(*found)) __builtin_trap();
  }
  // The input as a dial string and as a host name of its own.
  if (const auto t = wren::dialTarget(text, book); t && !sane(*t)) __builtin_trap();
  if (const auto t = wren::parseHostAndPort(text); t && !sane(*t)) __builtin_trap();
  return 0;
}
