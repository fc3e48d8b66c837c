/*
 * Exercises the text-mode video memory directly: it prints, sends control codes and scrolls, then
 * reads characters and attributes back from the cells. Within a test each print starts where the
 * cursor was left, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "platform/terminal/video.h"

namespace wren {
namespace {

// Returns all 80 characters untrimmed, so substr(74) means columns 75 to 80.
std::string rowText(const VideoMemory& v, int page, int row) {
  std::string s;
  for (int c = 1; c <= screenCols; ++c) s += static_cast<char>(v.at(page, row, c).ch);
  return s;
}

TEST(VideoColour, AttributeRules) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  };
  // A foreground above 15 sets blink: 28 on 1 is 0x80 + 0x10 + 12 = 0x9C. A background keeps three
  // bits, so 12 becomes 4.
  for (Case c : {Case{11, 1, 27}, Case{0, 7, 112}, Case{28, 1, 0x9C}, Case{31, 5, 0xDF},
                 Case{15, 12, 0x4F}, Case{0, 0, 0}})
    EXPECT_EQ(attributeOf(c.fg, c.bg), c.attr) << c.fg << " on " << c.bg;
}

TEST(VideoPrint, WrapsAfterColumn80AndScrollsOnlyTheTextView) {
  VideoMemory v;
  v.setTextView(1, 24);
  v.locate(25, 1);
  v.print("status");
  v.locate(24, 75);
  v.print("abcdefgh");  // wraps at column 80 and scrolls rows 1..24
  EXPECT_EQ(rowText(v, 0, 23).substr(74), "abcdef");
  EXPECT_EQ(rowText(v, 0, 24).substr(0, 2), "gh");
  EXPECT_EQ(rowText(v, 0, 25).substr(0, 6), "status");
}

TEST(VideoPrint, LastCellOfTheScreenDoesNotScroll) {
  VideoMemory v;
  v.locate(1, 1);
  v.print("top");
  v.locate(25, 71);
  v.print("0123456789");
  EXPECT_EQ(rowText(v, 0, 1).substr(0, 3), "top");
  EXPECT_EQ(rowText(v, 0, 25).substr(70), "0123456789");
}

TEST(VideoPrint, ControlBytesShowAsGlyphsUnlessInterpreted) {
  VideoMemory v;
  v.locate(1, 1);
  v.print(std::string("\x07\x0d\x0a\x1b", 4));
  EXPECT_EQ(rowText(v, 0, 1).substr(0, 4), std::string("\x07\x0d\x0a\x1b", 4));
  EXPECT_EQ(v.takeBells(), 0);
}

TEST(VideoPrintControl, TerminalTable) {
  VideoMemory v;
  v.setTextView(1, 24);
  // The literal is split because "\x08c" would be read as one hex escape. The c replaces b, and
  // the tab goes to column 9.
  v.printControl("ab\x08" "c\t|");
  EXPECT_EQ(rowText(v, 0, 1).substr(0, 10), "ac      | ");
  // The carriage return also starts a new row. The second up stops at row 1, so Y lands in column
  // 2 and Z in column 3 of row 3.
  v.printControl("\rX\x1e\x1eY\x1f\x1fZ");
  EXPECT_EQ(rowText(v, 0, 2).substr(0, 1), "X");
  EXPECT_EQ(rowText(v, 0, 1).substr(0, 3), "aY ");
  EXPECT_EQ(rowText(v, 0, 3).substr(0, 3), "  Z");
  // 0x0B goes home without clearing.
  v.printControl("\x0bW\x07");
  EXPECT_EQ(rowText(v, 0, 1).substr(0, 1), "W");
  EXPECT_EQ(v.takeBells(), 1);
  v.locate(2, 80);
  v.printControl("\x1cQ\x1d\x1dR");  // right from column 80 wraps, left from column 1 too
  EXPECT_EQ(rowText(v, 0, 3).substr(0, 1), "Q");
  EXPECT_EQ(rowText(v, 0, 2).substr(79), "R");
  v.locate(1, 1);
  v.printControl("\x1d");  // left from row 1, column 1 stays
  EXPECT_EQ(v.cursor().row, 1);
  EXPECT_EQ(v.cursor().col, 1);
  v.printControl("\x0c");
  EXPECT_EQ(rowText(v, 0, 1), std::string(80, ' '));
}

TEST(VideoScroll, UpDownAndBlankWithinTheRectangle) {
  VideoMemory v;
  for (int r = 1; r <= 5; ++r) {
    v.locate(r, 1);
    v.print(std::string(5, static_cast<char>('0' + r)));
  }
  // Only columns 2 and 3 of rows 2 to 4 move, so row 2 mixes its own digits with row 3's.
  v.scroll(0, 2, 2, 4, 3, 1, 0x1F);
  EXPECT_EQ(rowText(v, 0, 2).substr(0, 5), "233" "22");
  EXPECT_EQ(rowText(v, 0, 4).substr(0, 5), "4  44");
  EXPECT_EQ(v.at(0, 4, 2).attr, 0x1F);
  v.scroll(0, 2, 2, 4, 3, -257, 0x2F);  // |lines| mod 256 = 1 down
  EXPECT_EQ(rowText(v, 0, 2).substr(0, 5), "2  22");
  EXPECT_EQ(rowText(v, 0, 3).substr(0, 5), "333" "33");
  // Zero lines blanks the whole rectangle.
  v.scroll(0, 1, 1, 5, 80, 0, 0x07);
  EXPECT_EQ(rowText(v, 0, 5), std::string(80, ' '));
}

}  // namespace
}  // namespace wren
