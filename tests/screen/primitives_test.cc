/*
 * Runs the screen helpers, the pause and the number formatter, and compares what they leave in the
 * video cells, cell images and clock with exact values. Rows and columns count from one, up to 25
 * and 80. A cell image holds two bytes for each cell, the character and then its attribute. The
 * table-driven loops build a new session for each case, so none sees another's screen or clock.
 */
#include "screen/primitives.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace wren {
namespace {

TEST(DrawFrame, DoubleLineCornersEdgesAndFilledInside) {
  test::Session s;
  setColour(s.host, 11, 1);
  // Columns 20 to 58 are 39 cells, so 37 remain between the corners.
  drawFrame(s.host, 11, 20, 15, 58);
  EXPECT_EQ(s.row(11, 20, 58), "\xC9" + std::string(37, '\xCD') + "\xBB");
  EXPECT_EQ(s.row(13, 20, 58), "\xBA" + std::string(37, ' ') + "\xBA");
  EXPECT_EQ(s.row(15, 20, 58), "\xC8" + std::string(37, '\xCD') + "\xBC");
  EXPECT_EQ(s.attr(13, 30), attributeOf(11, 1));
  EXPECT_FALSE(s.host.video.cursor().visible);

  drawFrame(s.host, 2, 5, 3, 6);  // two rows, two columns: corners only
  EXPECT_EQ(s.row(2, 5, 7), "\xC9\xBB ");
  EXPECT_EQ(s.row(3, 5, 7), "\xC8\xBC ");
}

TEST(WriteCells, FitsOrWritesNothing) {
  CellImage image = makeCellImage(8);  // four cells
  // Cells count from zero: "ab" would need cells 3 and 4 of 0 to 3, and is refused whole, not
  // clipped.
  writeCells(image, "ab", 14, 1, 3);   // does not fit
  EXPECT_EQ(image, std::string(8, ' '));
  writeCells(image, "a", 16, 1, 0);  // colour 16 is refused
  EXPECT_EQ(image, std::string(8, ' '));
  writeCells(image, "z", 15, 12, 3);  // last cell
  // Background 12 shifted up four bits is C0, and colour 15 added makes CF.
  EXPECT_EQ(image.substr(6), std::string("z\xCF", 2));
}

TEST(Regions, RoundTripRestoresCharactersAndColours) {
  test::Session s;
  s.host.video.setColour(31, 4);  // blinking
  printAt(s.host, 5, 10, "blink");
  CellImage saved = makeCellImage(700);
  getRegion(s.host, 5, 10, 6, 14, saved);
  setColour(s.host, 0, 7);
  printAt(s.host, 5, 10, "xxxxx");
  putRegion(s.host, 5, 10, 6, 14, saved);
  EXPECT_EQ(s.row(5, 10, 14), "blink");
  EXPECT_EQ(s.attr(5, 12), attributeOf(31, 4));
}

TEST(Regions, BadRectanglesCopyNothingAndMarkTheImage) {
  struct Case {
    int top, left, bottom, right;
    std::size_t bytes;
  };
  // In the third case 400 bytes would hold all 81 cells, so column 81 alone is the reason; in the
  // last, four cells need eight bytes.
  for (Case c : {Case{3, 3, 2, 3, 100}, Case{0, 1, 1, 1, 100}, Case{1, 1, 1, 81, 400},
                 Case{1, 1, 26, 1, 100}, Case{1, 1, 2, 2, 7}}) {
    test::Session s;
    printAt(s.host, 1, 1, "AB");
    CellImage image = makeCellImage(c.bytes);
    putRegion(s.host, c.top, c.left, c.bottom, c.right, image);
    EXPECT_EQ(image[0], '\0');
    EXPECT_EQ(s.row(1, 1, 2), "AB");
    CellImage other = makeCellImage(c.bytes);
    getRegion(s.host, c.top, c.left, c.bottom, c.right, other);
    EXPECT_EQ(other[0], '\0');
    EXPECT_EQ(other.substr(1), std::string(c.bytes - 1, ' '));
  }
  test::Session s;
  CellImage one = makeCellImage(2);
  getRegion(s.host, 25, 80, 25, 80, one);  // a single cell needs two bytes
  EXPECT_EQ(one, std::string(" \x07", 2));
}

TEST(Pause, WaitsTheTimeAndEndsAcrossMidnight) {
  struct Case {
    double start, seconds, end;
  };
  // A day has 86400 seconds, so 86399.5 plus 1 wraps to 0.5.
  for (Case c : {Case{100, 7, 107}, Case{100, 0, 100}, Case{100, -3, 100},
                 Case{86399.5, 1, 0.5}, Case{86399.99, 0.05, 0.04}}) {
    test::Session s;
    s.host.clock.set(Date{1992, 6, 15}, c.start);
    pause(s.host, c.seconds);
    EXPECT_NEAR(s.host.clock.timeOfDay(), c.end, 1e-3) << c.start << " + " << c.seconds;
  }
}

TEST(Pause, KeysPressedMeanwhileStayQueued) {
  test::Session s;
  s.host.keyboard.type(keys::down);
  pause(s.host, 2);
  EXPECT_EQ(s.host.pollKey(), keys::down);
}

TEST(PrintFormat, SignDigitsTrailingSpace) {
  EXPECT_EQ(printFormat(0), " 0 ");
  EXPECT_EQ(printFormat(52), " 52 ");
  EXPECT_EQ(printFormat(-7), "-7 ");
}

}  // namespace
}  // namespace wren
