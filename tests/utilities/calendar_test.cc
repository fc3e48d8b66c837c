#include "utilities/calendar.h"

#include <gtest/gtest.h>

#include <chrono>

#include "screen/primitives.h"
#include "support/card_fixtures.h"
#include "support/main_screen_session.h"
#include "support/screen_checks.h"

namespace wren {
namespace {

using test::expectShown;

TEST(Calendar, EveryMonthStartsOnItsTrueWeekdayAndHasItsLength) {
  using namespace std::chrono;
  for (int y = 1899; y <= 2099; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const year_month ym{year{y}, month{m}};
      const MonthStart start = monthStart(y, static_cast<int>(m));
      ASSERT_EQ(start.firstWeekday, static_cast<int>(weekday{sys_days{ym / 1}}.c_encoding()))
          << y << "-" << m;
      ASSERT_EQ(start.days, static_cast<int>(unsigned{(ym / last).day()})) << y << "-" << m;
    }
  }
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(1996));
  EXPECT_FALSE(isLeapYear(2099));
}

TEST(Calendar, TitleIsCentredAndDaysStandUnderTheirWeekdays) {
  struct Case {
    int year, month;
    const char* title;
    int titleCol;
    int rows;  // of days
  } cases[] = {
      {1992, 3, "March, 1992", 35, 5},       // starts on a Sunday
      {2099, 9, "September, 2099", 33, 5},   // the longest title
      {1899, 1, "January, 1899", 34, 5},     // the count's first day, a Sunday
      {1996, 2, "February, 1996", 34, 5},    // a leap February from a Thursday
      {2024, 3, "March, 2024", 35, 6},       // 31 days from a Friday
      {2020, 8, "August, 2020", 35, 6},      // 31 days from a Saturday
      {2015, 2, "February, 2015", 34, 4},    // 28 days from a Sunday
  };
  for (const Case& c : cases) {
    test::Session s;
    setColour(s.host, 11, 1);
    drawFrame(s.host, 8, 21, 21, 59);
    drawMonth(s.host, c.year, c.month);
    expectShown(s, 10, c.titleCol, c.title, attributeOf(15, 1));
    expectShown(s, 12, 24, "Su    M   Tu    W   Th    F   Sa", attributeOf(13, 1));
    const MonthStart start = monthStart(c.year, c.month);
    for (int day = 1; day <= start.days; ++day) {
      const int index = start.firstWeekday + day - 1;
      const int row = 14 + index / 7;
      const int col = 24 + 5 * (index % 7);
      std::string cell = (day < 10 ? " " : "") + std::to_string(day) + "   ";
      expectShown(s, row, col, cell, attributeOf(11, 1));
      ASSERT_LT(row, 14 + c.rows) << c.title;
    }
    EXPECT_EQ(s.row(14 + c.rows, 22, 58), std::string(37, ' ')) << c.title;
  }
}

// Ctrl-C on the main screen: the month of the system date, stepped and closed again.
struct CalendarOnMainScreen : test::MainScreenSession {
  CalendarOnMainScreen() : MainScreenSession(test::numberedCards(3)) {
    script.idle(0.1);
    run();
    before = host.video.visible();
  }
  Page before;
};

TEST(Calendar, OpensOnTodaysMonthAndStepsClearingTheOldMonth) {
  CalendarOnMainScreen s;  // the session's date is 15 June 1992
  s.script.key(keys::ctrl('c')).idle(0.1).key(keys::down).key(keys::left).idle(0.1);
  s.run();
  EXPECT_TRUE(s.frames.saw(10, 36, "June, 1992"));
  expectShown(s, 8, 21, "\xC9\xCD\xCD", attributeOf(11, 1));
  expectShown(s, 8, 36, " Calendar ", attributeOf(15, 5));
  expectShown(s, 21, 23, " Month <\x18\x19>   Year <\x1B\x1A>  END=<ESC> ", attributeOf(0, 3));
  expectShown(s, 21, 58, "\xCD\xBC", attributeOf(11, 1));
  // July 1991, drawn over a cleared box: no letter of the longer title, no sixth row of June.
  EXPECT_EQ(s.row(10, 22, 58), std::string(14, ' ') + "July, 1991" + std::string(13, ' '));
  EXPECT_EQ(s.row(19, 22, 58), std::string(37, ' '));
}

TEST(Calendar, EscPutsBackTheScreen) {
  CalendarOnMainScreen s;
  s.script.key(keys::ctrl('c')).key(keys::down).key(keys::esc).idle(0.1);
  s.run();
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(s.row(r), test::Session::rowOf(s.before, r)) << r;
}

TEST(Calendar, EndsOfTheRangeAndOfTheYearHold) {
  struct Case {
    Date today;
    Key key;
    const char* title;
  } cases[] = {
      {{1899, 1, 5}, keys::up, "January, 1899"},
      {{1899, 1, 5}, keys::left, "January, 1899"},
      {{2099, 12, 5}, keys::down, "December, 2099"},
      {{2099, 12, 5}, keys::right, "December, 2099"},
      {{2150, 5, 5}, keys::right, "May, 2099"},  // a clock past the range opens at its end
  };
  for (const Case& c : cases) {
    CalendarOnMainScreen s;
    s.host.clock.set(c.today, 3600);
    s.script.key(keys::ctrl('c')).key(c.key).key(c.key).key(Key::character('x')).idle(0.1);
    s.run();
    const std::string title = c.title;
    EXPECT_EQ(s.row(10, (82 - static_cast<int>(title.size())) / 2,
                    (82 - static_cast<int>(title.size())) / 2 + static_cast<int>(title.size()) - 1),
              title);
  }
}

// The calendar is reached from the Utilities box and the menu bar as from its key.
TEST(Calendar, ReachedFromTheUtilitiesBoxAndTheMenu) {
  for (const char* how : {"box", "menu"}) {
    CalendarOnMainScreen s;
    if (std::string(how) == "box")
      s.script.key(keys::alt('u')).key(keys::ctrl('c'));
    else
      s.script.text("/uc");
    s.script.idle(0.1);
    s.run();
    EXPECT_EQ(s.row(8, 36, 45), " Calendar ") << how;
  }
}

}  // namespace
}  // namespace wren
