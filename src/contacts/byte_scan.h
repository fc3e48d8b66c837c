// Tests over a text eight bytes at a time. The texts of contacts are short lines and
// fields, looked at several times each: a word at a time beats both a byte at a time and a
// library call per search.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace wren::contacts::bytes {

inline constexpr std::uint64_t ones = 0x0101010101010101ull;
inline constexpr std::uint64_t highs = ones << 7;

// Eight bytes, the first in memory the lowest.
inline std::uint64_t wordAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// A flag in the high bit of each byte below n (n at most 0x80). The lowest flag is exact;
// a false one can only follow a true one.
inline std::uint64_t below(std::uint64_t word, unsigned char n) {
  return (word - ones * n) & ~word & highs;
}

// A flag for each byte equal to b, as below().
inline std::uint64_t equal(std::uint64_t word, char b) {
  return below(word ^ (ones * static_cast<unsigned char>(b)), 1);
}

// The place of the first byte of text from from that is one of a, b and c, or text's size.
inline std::size_t firstOf(std::string_view text, std::size_t from, char a, char b, char c) {
  for (; from + 8 <= text.size(); from += 8) {
    const std::uint64_t word = wordAt(text.data() + from);
    const std::uint64_t flags = equal(word, a) | equal(word, b) | equal(word, c);
    if (flags != 0) return from + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  }
  while (from < text.size() && text[from] != a && text[from] != b && text[from] != c) ++from;
  return from;
}

// The first CR or LF from from, or end.
inline const char* lineEnd(const char* from, const char* end) {
  for (; end - from >= 8; from += 8) {
    const std::uint64_t word = wordAt(from);
    const std::uint64_t flags = equal(word, '\n') | equal(word, '\r');
    if (flags != 0) return from + std::countr_zero(flags) / 8;
  }
  while (from != end && *from != '\n' && *from != '\r') ++from;
  return from;
}

// Whether every byte is below 0x80, and whether any is a CR or a backslash.
struct AsciiScan {
  bool ascii = true;
  bool carriageReturn = false;
  bool backslash = false;
};

inline AsciiScan scanAscii(std::string_view text) {
  std::uint64_t high = 0, cr = 0, backslash = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = wordAt(text.data() + i);
    high |= word & highs;
    cr |= equal(word, '\r');
    backslash |= equal(word, '\\');
  }
  AsciiScan scan{high == 0, cr != 0, backslash != 0};
  for (; i < text.size(); ++i) {
    scan.ascii = scan.ascii && static_cast<unsigned char>(text[i]) < 0x80;
    scan.carriageReturn = scan.carriageReturn || text[i] == '\r';
    scan.backslash = scan.backslash || text[i] == '\\';
  }
  return scan;
}

// Whether every byte is printable ASCII, 0x20 to 0x7E.
inline bool printableAscii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t word = wordAt(text.data() + i);
    // Once no byte is 0x80 or above, the flags below are exact as a whole.
    if ((word & highs) != 0 || below(word, 0x20) != 0 || equal(word, 0x7F) != 0) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) - 0x20u >= 0x5Fu) return false;
  return true;
}

}  // namespace wren::contacts::bytes
