/*
 * Checks how a page of character cells turns into plain UTF-8 text: how many rows come out, which
 * blanks are dropped and what glyphs the bytes become.
 */
#include "platform/terminal/page_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace wren {
namespace {

// Rows and columns count from 1. Nothing is clipped, so bytes past column 80 run on into the next
// row; attributes stay as they were.
void put(Page& page, int row, int col, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    page[static_cast<std::size_t>((row - 1) * screenCols + col - 1) + i].ch =
        static_cast<std::uint8_t>(bytes[i]);
}

TEST(PageText, RowsDownToTheLastWrittenWithoutTrailingBlanks) {
  Page page{};
  EXPECT_EQ(pageText(page), "");
  put(page, 1, 1, "Enter Data FileName.Ext  MYLIST");
  put(page, 3, 1, "RECORD:   3    TRANSFERRED");
  put(page, 3, 40, std::string(1, '\0'));  // a zero byte is as blank as a space
  EXPECT_EQ(pageText(page), "Enter Data FileName.Ext  MYLIST\n\nRECORD:   3    TRANSFERRED\n");
  put(page, 25, 80, "x");
  const std::string text = pageText(page);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  // The last 81 bytes are row 25 alone: 79 blanks, the x and its newline.
  EXPECT_EQ(text.substr(text.size() - 81), std::string(79, ' ') + "x\n");
}

TEST(PageText, EveryByteIsItsGlyphNeverAControlCode) {
  Page page{};
  put(page, 1, 1, std::string("\x1b[2J\x07\x84", 6));
  EXPECT_EQ(pageText(page), "\u2190[2J\u2022\u00e4\n");
}

}  // namespace
}  // namespace wren
