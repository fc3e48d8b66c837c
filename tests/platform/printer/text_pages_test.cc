/*
 * Feeds bytes to TextPages and compares the pages it lays out, each a list of lines, for line
 * ends, rub-outs, tabs, wrapping and page breaks. Pages that have filled can be taken between
 * feeds; finish closes the last one.
 */
#include "platform/printer/text_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren {
namespace {

using Lines = std::vector<std::string>;

Lines pageOf(const std::string& bytes) {
  // Sixty lines are more than any case here needs, so one page at most can come out.
  TextPages pages(60);
  pages.feed(bytes);
  pages.finish();
  std::vector<Lines> done = pages.takePages();
  EXPECT_LE(done.size(), 1u);
  return done.empty() ? Lines{} : done[0];
}

TEST(TextPages, LineEndsRubOutsTabsAndControlCodes) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  // In the rub-out case \x1d steps left, the blank covers the c, and a second \x1d steps back so
  // that d lands there. The tab case pads from column 1 to column 8, which is seven blanks.
  const Case cases[] = {
      {"a received line ends in a carriage return", "one\rtwo\r", {"one", "two"}},
      {"return and line feed end one line", "one\r\ntwo\n\nthree", {"one", "two", "", "three"}},
      {"a typed backspace rubs out", "abc\x1d \x1d" "d", {"abd"}},
      {"backspace at the line's start stays there", "\b\x1dx", {"x"}},
      {"a tab goes to the next multiple of 8", "a\tb", {"a       b"}},
      {"other control codes print nothing", std::string("a\x07\x1b" "b\x7f", 5), {"ab"}},
      {"the code page's letters pass", "M\x81ller", {"M\x81ller"}},
      {"the echo's closing line end prints no page", "text\n\r\r\n", {"text"}},
      {"nothing visible is no page", "\r\n\n\r", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pageOf(c.bytes), c.lines) << c.what;
}

TEST(TextPages, LongLinesGoOnInTheNextAtEightyColumns) {
  const std::string line(100, 'x');
  EXPECT_EQ(pageOf(line), (Lines{std::string(80, 'x'), std::string(20, 'x')}));
  EXPECT_EQ(pageOf(std::string(80, 'y') + "\r"), (Lines{std::string(80, 'y')}))
      << "a line of exactly 80 columns takes one line";
}

TEST(TextPages, PagesAreDoneAsTheyFillAndAtFormFeeds) {
  TextPages pages(3);
  // The 4 has no line end, so it stays on an open page until the form feed closes it.
  pages.feed("1\r2\r3\r4");
  std::vector<Lines> done = pages.takePages();
  ASSERT_EQ(done.size(), 1u) << "the first page is done before the text ends";
  EXPECT_EQ(done[0], (Lines{"1", "2", "3"}));
  pages.feed("\f5\r");
  pages.finish();
  // Taking pages removes them: the first page does not come back here.
  done = pages.takePages();
  EXPECT_EQ(done, (std::vector<Lines>{{"4"}, {"5"}}));
}

}  // namespace
}  // namespace wren
