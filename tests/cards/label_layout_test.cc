/*
 * Checks where labels land on a sheet and how a sheet setting is read, as pure calculation with no
 * printer or program behind it. Each placement test turns a sheet name into a setting, passes it
 * with some lines to placeLabel, and compares the page, box and font sizes with figures kept here.
 * A fixed font shape makes line widths predictable, and one shared helper checks that the ink
 * stays in the box. Lengths are in points and y grows downwards from the top of the page.
 */
#include "cards/label_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren {
namespace {

// DejaVu Sans Mono's proportions.
constexpr FontShape mono{0.602, 0.928, 0.236};

constexpr double inch = 72;
constexpr double mm = 72 / 25.4;

// The makers' published figures, written out here again rather than taken from the table.
struct Published {
  const char* name;
  double pageWidth, pageHeight;
  int columns, rows;
  // A pitch runs from one label's edge to the same edge of the next, gap included: 2.75 less 2.625
  // inches leaves an eighth of an inch between the columns of 5160.
  double left, top, width, height, columnPitch, rowPitch;
};
const Published published[] = {
    {"5160", 612, 792, 3, 10, 3.0 / 16 * inch, 0.5 * inch, 2.625 * inch, inch, 2.75 * inch, inch},
    {"L7160", 210 * mm, 297 * mm, 3, 7, 7.25 * mm, 15.15 * mm, 63.5 * mm, 38.1 * mm, 66.04 * mm,
     38.1 * mm},
    {"continuous", 3.5 * inch, inch, 1, 1, 0, 0, 3.5 * inch, inch, 3.5 * inch, inch},
};

// The start counts from 1. The sheet pointer goes in unchecked, so the name must be one
// findLabelSheet knows.
LabelSetting setting(const char* name, int start = 1) { return {findLabelSheet(name), start}; }

// Every line's ink, at its size, inside the label's box, and each line below the one before.
void expectInsideItsBox(const PlacedLabel& p, const std::string& what) {
  double previousBottom = p.y;
  for (const PlacedLine& line : p.lines) {
    // The font is monospaced and its shape is in fractions of the size: 10 characters at size 10
    // take 10 * 0.602 * 10 = 60.2 points.
    const double width = static_cast<double>(line.text.size()) * mono.advance * line.size;
    const double top = line.baseline - mono.ascent * line.size;
    const double bottom = line.baseline + mono.descent * line.size;
    EXPECT_GE(line.x, p.x) << what << ": " << line.text;
    EXPECT_LE(line.x + width, p.x + p.width + 1e-9) << what << ": " << line.text;
    EXPECT_GE(top, previousBottom - 1e-9) << what << ": " << line.text;
    EXPECT_LE(bottom, p.y + p.height + 1e-9) << what << ": " << line.text;
    previousBottom = bottom;
  }
}

TEST(LabelLayout, EveryLabelOfEverySheetWhereTheMakerPutsIt) {
  const LabelLines label{{"John Smith", "12 High St", "Springfield, IL  62701"}};
  for (const Published& sheet : published) {
    const LabelSheet* s = findLabelSheet(sheet.name);
    ASSERT_NE(s, nullptr) << sheet.name;
    EXPECT_NEAR(s->pageWidth, sheet.pageWidth, 0.01) << sheet.name;
    EXPECT_NEAR(s->pageHeight, sheet.pageHeight, 0.01) << sheet.name;
    const int perSheet = sheet.columns * sheet.rows;
    // A second sheet's first label as well, which goes back to the top left corner.
    for (int n = 0; n <= perSheet; ++n) {
      const PlacedLabel p = placeLabel(setting(sheet.name), n, label, mono);
      // Label 5 on 5160 has column 5 % 3 = 2 and row 5 / 3 = 1, so x is 13.5 + 2 * 198 and y is 36
      // + 72.
      const int onSheet = n % perSheet;
      const std::string what = std::string(sheet.name) + " label " + std::to_string(n + 1);
      EXPECT_EQ(p.page, n / perSheet) << what;
      // Rows fill left to right, then the next row down.
      EXPECT_NEAR(p.x, sheet.left + (onSheet % sheet.columns) * sheet.columnPitch, 0.01) << what;
      EXPECT_NEAR(p.y, sheet.top + (onSheet / sheet.columns) * sheet.rowPitch, 0.01) << what;
      EXPECT_NEAR(p.width, sheet.width, 0.01) << what;
      EXPECT_NEAR(p.height, sheet.height, 0.01) << what;
      EXPECT_LE(p.x + p.width, sheet.pageWidth + 0.01) << what;
      EXPECT_LE(p.y + p.height, sheet.pageHeight + 0.01) << what;
      ASSERT_EQ(p.lines.size(), 3u) << what;
      for (const PlacedLine& line : p.lines) EXPECT_EQ(line.size, labelFontSize) << what;
      expectInsideItsBox(p, what);
    }
  }
}

// Starting at 7 adds 6 to each label's place: label 0 gets place 6 (third row), label 23 gets 29,
// the last of the sheet, and label 24 gets 30, which is place 0 of page 1.
TEST(LabelLayout, StartPositionSkipsTheUsedLabelsOfTheFirstSheetOnly) {
  const LabelLines label{{"a", "b", "c"}};
  const PlacedLabel first = placeLabel(setting("5160", 7), 0, label, mono);
  EXPECT_EQ(first.page, 0);
  EXPECT_NEAR(first.x, 13.5, 0.01);  // row 3, first column
  EXPECT_NEAR(first.y, 36 + 2 * 72, 0.01);
  const PlacedLabel last = placeLabel(setting("5160", 7), 23, label, mono);
  EXPECT_EQ(last.page, 0);
  EXPECT_NEAR(last.y, 36 + 9 * 72, 0.01);
  const PlacedLabel next = placeLabel(setting("5160", 7), 24, label, mono);
  EXPECT_EQ(next.page, 1);
  EXPECT_NEAR(next.x, 13.5, 0.01);
  EXPECT_NEAR(next.y, 36, 0.01);
}

TEST(LabelLayout, LongLinesShrinkToTheLabelAndShortOnesKeepTheirSize) {
  // The longest lines a card makes: a full city, state and zip (60 characters), a full name.
  const std::string city(26, 'C'), state(20, 'S'), zip(10, 'Z');
  const LabelLines label{{"Abcd Abcdefghijklmnopqrstuvwxyz", std::string(32, 'W'),
                          std::string(39, 'x'), city + ", " + state + "  " + zip}};
  for (const Published& sheet : published) {
    const PlacedLabel p = placeLabel(setting(sheet.name), 0, label, mono);
    ASSERT_EQ(p.lines.size(), 4u);
    expectInsideItsBox(p, sheet.name);
    // On 5160, 60 characters in under 189 points need a size below 189 / (60 * 0.602), about 5.23.
    const PlacedLine& longest = p.lines[3];
    EXPECT_LT(longest.size, labelFontSize) << sheet.name;
    // Shrunk no further than it must: it fills the room between the paddings.
    EXPECT_NEAR(60 * mono.advance * longest.size, sheet.width - 2 * labelPaddingX, 0.01)
        << sheet.name;
    for (const PlacedLine& line : p.lines) EXPECT_LE(line.size, labelFontSize);
  }
  // On the widest label, a name of 31 characters is no longer than the room.
  const PlacedLabel wide = placeLabel(setting("continuous"), 0, label, mono);
  // Size is settled line by line: this one stays full size though the city line of the same label
  // shrank.
  EXPECT_EQ(wide.lines[0].size, labelFontSize);
}

TEST(LabelLayout, TrailingBlanksAreNoPartOfTheLineButLeadingOnesAre) {
  const LabelLines label{{" Smith", "12 High St" + std::string(22, ' '), ",   "}};
  const PlacedLabel p = placeLabel(setting("5160"), 0, label, mono);
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[0].text, " Smith");
  EXPECT_EQ(p.lines[1].text, "12 High St");
  EXPECT_EQ(p.lines[1].size, labelFontSize) << "the blanks of the address do not shrink it";
  EXPECT_EQ(p.lines[2].text, ",");
}

// Empty text takes the default for the place, 5160 with letter paper and L7160 without; a named
// sheet wins over that.
TEST(LabelSetting, NamesStartPositionsAndThePaperOfThePlace) {
  struct Case {
    const char* text;
    bool letter;
    const char* sheet;  // nullptr: refused
    int start;
  };
  // A start must lie between 1 and the sheet's label count: 21 passes on L7160 (3 * 7) and 22 is
  // refused. Names match in either case and come back in the table's spelling.
  const Case cases[] = {
      {"", true, "5160", 1},          {"", false, "L7160", 1},
      {"5160", false, "5160", 1},     {"l7160", true, "L7160", 1},
      {"5160@7", false, "5160", 7},   {"L7160@21", true, "L7160", 21},
      {"Continuous", true, "continuous", 1},
      {"L7160@22", true, nullptr, 0}, {"5160@0", true, nullptr, 0},
      {"5160@", true, nullptr, 0},    {"5160@x", true, nullptr, 0},
      {"5160@-1", true, nullptr, 0},  {"9999", true, nullptr, 0},
      {"continuous@2", true, nullptr, 0},
  };
  for (const Case& c : cases) {
    std::optional<LabelSetting> s = parseLabelSetting(c.text, c.letter);
    if (!c.sheet) {
      EXPECT_FALSE(s) << c.text;
      continue;
    }
    ASSERT_TRUE(s) << c.text;
    EXPECT_STREQ(s->sheet->name, c.sheet) << c.text;
    EXPECT_EQ(s->start, c.start) << c.text;
  }
}

}  // namespace
}  // namespace wren
