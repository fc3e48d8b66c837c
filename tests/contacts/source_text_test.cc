#include "contacts/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren::contacts {
namespace {

// A reader looking one line ahead keeps the line before without copying it: it must still
// hold its bytes after the next read, when that read moved to the next stretch of the file
// or put a line together across stretches, and for short lines and long ones alike.
TEST(SourceText, ALineStaysValidThroughTheNextRead) {
  std::vector<std::string> lines;
  std::string text;
  for (int i = 0; text.size() < 1500 * 1024; ++i) {
    // Mostly short lines, now and then one longer than a stretch of the file.
    const std::size_t length = i % 97 == 0 ? 300 * 1024 + i : static_cast<std::size_t>(i % 23);
    lines.push_back(std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i));
    text += lines.back() + (i % 2 ? "\r\n" : "\n");
  }
  for (const std::size_t longest : {SourceText::defaultLongestLine, std::size_t{64}}) {
    SourceText source = SourceText::fromText(text, longest);
    std::string_view line, before;
    std::size_t n = 0;
    for (; source.next(line); ++n) {
      ASSERT_LT(n, lines.size());
      EXPECT_EQ(line, std::string_view(lines[n]).substr(0, longest)) << n;
      if (n > 0) {
        EXPECT_EQ(before, std::string_view(lines[n - 1]).substr(0, longest)) << n;
      }
      before = line;
    }
    EXPECT_EQ(n, lines.size());
  }
}

}  // namespace
}  // namespace wren::contacts
