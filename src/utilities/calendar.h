// The monthly calendar: any month from January 1899 to December 2099, stepped by month and
// by year over the middle of the main screen.
#pragma once

namespace wren {

struct Host;
struct Program;

bool isLeapYear(int year);

struct MonthStart {
  int firstWeekday;  // 0 Sunday .. 6 Saturday
  int days;
};
MonthStart monthStart(int year, int month);

// The title, the weekday header and the days, into the box the calendar has drawn.
void drawMonth(Host& host, int year, int month);

// Opens on the month of the system date and returns at Esc, with the screen as it was.
void showCalendar(Program& program);

}  // namespace wren
