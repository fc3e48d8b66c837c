/*
 * Draws one month at a time in a box over the screen and steps it by month or year with the arrow
 * keys. showCalendar saves the screen under the box and then the empty interior, and puts that
 * interior back before each redraw because drawMonth erases nothing itself. The weekday of the
 * first comes from monthStart, which counts days from the first supported year.
 */
#include "utilities/calendar.h"

#include <algorithm>
#include <string>

#include "core/program.h"
#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

namespace {

struct Month {
  const char* name;
  int days;
};

// February has its common-year length here; monthStart adds the leap day.
constexpr Month monthTable[12] = {
    {"January", 31}, {"February", 28}, {"March", 31},     {"April", 30},
    {"May", 31},     {"June", 30},     {"July", 31},      {"August", 31},
    {"September", 30}, {"October", 31}, {"November", 30}, {"December", 31},
};

constexpr int firstYear = 1899;
constexpr int lastYear = 2099;

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Needs a month from 1 to 12 and a year not before firstYear. For March 1904 the years add 5,
// January and February 59 and the leap day 1; 65 % 7 is 2, a Tuesday.
MonthStart monthStart(int year, int month) {
  // 1 January 1899 was a Sunday; each year moves the weekday on by its days modulo 7.
  int total = 0;
  for (int y = firstYear; y < year; ++y) total += isLeapYear(y) ? 2 : 1;
  for (int m = 1; m < month; ++m) total += monthTable[m - 1].days;
  int days = monthTable[month - 1].days;
  if (isLeapYear(year)) {
    if (month > 2) ++total;
    if (month == 2) ++days;
  }
  return {total % 7, days};
}

void drawMonth(Host& host, int year, int month) {
  const std::string title = std::string(monthTable[month - 1].name) + ", " + std::to_string(year);
  printAt(host, 10, (82 - static_cast<int>(title.size())) / 2, title, 15, 1);
  printAt(host, 12, 24, "Su    M   Tu    W   Th    F   Sa", 13, 1);
  const MonthStart start = monthStart(year, month);
  setColour(host, 11, 1);
  int row = 14;
  // Each day takes five columns, so Sunday starts at 24 and Saturday at 54, after which the row
  // wraps. A 31-day month starting on Saturday needs six rows, 14 to 19, still inside the box.
  int col = 24 + 5 * start.firstWeekday;
  for (int day = 1; day <= start.days; ++day) {
    std::string cell = std::to_string(day);
    if (cell.size() < 2) cell.insert(0, 1, ' ');
    printAt(host, row, col, cell + "   ");
    col += 5;
    if (col > 54) {
      col = 24;
      ++row;
    }
  }
}

void showCalendar(Program& program) {
  Host& host = program.host;
  CellImage box = makeCellImage(1200);
  CellImage interior = makeCellImage(1000);
  getRegion(host, 8, 21, 21, 59, box);
  setColour(host, 11, 1);
  drawFrame(host, 8, 21, 21, 59);
  // Taken after the frame but before any month is drawn, so it holds a blank interior.
  getRegion(host, 9, 23, 20, 58, interior);
  printAt(host, 8, 36, " Calendar ", 15, 5);
  printAt(host, 21, 23,
          " Month <\x18\x19>   Year <\x1B\x1A>  END=<ESC> ", 0, 3);

  const Date today = host.clock.today();
  // A system date outside the supported years opens on the nearest one, in the same month.
  int year = std::clamp(today.year, firstYear, lastYear);
  int month = today.month;
  drawMonth(host, year, month);
  for (;;) {
    const Key key = host.waitKey();
    int newYear = year;
    int newMonth = month;
    if (key == keys::esc) break;
    if (key == keys::left) newYear = std::max(year - 1, firstYear);
    if (key == keys::right) newYear = std::min(year + 1, lastYear);
    // Months stop at the ends of the year: Down in December changes nothing, and the test below
    // then skips the redraw.
    if (key == keys::up) newMonth = std::max(month - 1, 1);
    if (key == keys::down) newMonth = std::min(month + 1, 12);
    if (newYear == year && newMonth == month) continue;
    year = newYear;
    month = newMonth;
    putRegion(host, 9, 23, 20, 58, interior);
    drawMonth(host, year, month);
  }
  putRegion(host, 8, 21, 21, 59, box);
}

}  // namespace wren
