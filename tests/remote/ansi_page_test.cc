/*
 * Feeds the page made for ANSI callers through the terminal parser into a 24-row text view and
 * checks the cells it leaves: a double-line frame, coloured menu text, and the cursor place and
 * colour that follow it.
 */
#include "remote/ansi_page.h"

#include <gtest/gtest.h>

#include "platform/terminal/ansi_parser.h"

namespace wren {
namespace {

TEST(RemoteAnsiPage, AFramedMenuInColoursAboveTheCursor) {
  VideoMemory video;
  video.setTextView(1, 24);
  AnsiScreen screen(video);
  AnsiParser parser;
  const std::string page = ansiRemotePage();
  AnsiOutput out;
  ASSERT_EQ(parser.feed(page, screen, out), page.size());
  const auto cell = [&](int r, int c) { return video.at(0, r, c); };
  EXPECT_EQ(cell(2, 11), (Cell{0xC9, attributeOf(11, 1)}));
  EXPECT_EQ(cell(2, 70), (Cell{0xBB, attributeOf(11, 1)}));
  EXPECT_EQ(cell(10, 11), (Cell{0xC8, attributeOf(11, 1)}));
  EXPECT_EQ(cell(10, 70), (Cell{0xBC, attributeOf(11, 1)}));
  // Row 5 holds the divider, so both sides carry joining glyphs there, 0xC7 and 0xB6, in place of
  // the plain side 0xBA.
  for (int r = 3; r <= 9; ++r) {
    EXPECT_EQ(cell(r, 11).ch, r == 5 ? 0xC7 : 0xBA) << r;
    EXPECT_EQ(cell(r, 70).ch, r == 5 ? 0xB6 : 0xBA) << r;
    EXPECT_EQ(cell(r, 71), (Cell{' ', 7})) << "nothing right of the frame, row " << r;
  }
  EXPECT_EQ(cell(6, 31), (Cell{'E', attributeOf(15, 4)}));
  EXPECT_EQ(cell(6, 35), (Cell{'E', attributeOf(10, 1)}));
  EXPECT_EQ(cell(3, 33), (Cell{'B', attributeOf(14, 1)}));
  EXPECT_EQ(video.cursor().row, 12);
  EXPECT_EQ(video.cursor().col, 1);
  EXPECT_EQ(screen.attribute(), attributeOf(7, 0)) << "left in the plain rendition";
}

}  // namespace
}  // namespace wren
