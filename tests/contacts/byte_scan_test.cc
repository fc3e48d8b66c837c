#include "contacts/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace wren::contacts::bytes {
namespace {

// Each test byte at every place in texts of every length up to five words, so that a
// mistake at the edge of a word or of a block of sixteen, in the tail, or in a flag borrowed
// from a neighbour shows.
TEST(ByteScan, FindsTheByteAtEveryPlaceOfAWordAndItsTail) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string plain(length, 'a');
    EXPECT_EQ(lineEnd(plain.data(), plain.data() + length), plain.data() + length);
    EXPECT_TRUE(scanAscii(plain).ascii);
    EXPECT_FALSE(scanAscii(plain).carriageReturn);
    EXPECT_TRUE(printableAscii(plain));
    for (std::size_t at = 0; at < length; ++at) {
      for (const char end : {'\n', '\r'}) {
        std::string text = plain;
        text[at] = end;
        // A byte one below or above the one looked for must not be taken for it.
        if (at + 1 < length) text[at + 1] = static_cast<char>(end + 1);
        if (at > 0) text[at - 1] = static_cast<char>(end - 1);
        EXPECT_EQ(lineEnd(text.data(), text.data() + length) - text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << length << " " << at;
        EXPECT_EQ(scanAscii(text).carriageReturn, end == '\r') << length << " " << at;
      }
      for (const char odd : {'\x1F', '\x7F', '\x80', '\xFF', '\0'}) {
        std::string text = plain;
        text[at] = odd;
        EXPECT_FALSE(printableAscii(text)) << length << " " << at << " " << int(odd);
        EXPECT_EQ(scanAscii(text).ascii, static_cast<unsigned char>(odd) < 0x80)
            << length << " " << at;
      }
      for (const char fine : {' ', '~', '!', '0', '\\', '['}) {
        std::string text = plain;
        text[at] = fine;
        EXPECT_TRUE(printableAscii(text)) << length << " " << at;
        EXPECT_EQ(scanAscii(text).backslash, fine == '\\') << length << " " << at;
      }
    }
  }
}

}  // namespace
}  // namespace wren::contacts::bytes
