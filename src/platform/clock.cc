/*
 * Answers questions about time and date from the host's local time or from a stored date and
 * second, as the simulated flag says. The texts are built on timeOfDay and today, so they follow
 * either source. Stored time stands still until sleep or set moves it.
 */
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace wren {

namespace {

struct LocalNow {
  std::tm tm{};
  double fraction = 0;
};

LocalNow localNow() {
  using namespace std::chrono;
  // Whole seconds and fraction both come from this one reading, so they belong to the same moment.
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  LocalNow out;
  localtime_r(&t, &out.tm);
  auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  out.fraction = static_cast<double>(micros) / 1e6;
  return out;
}

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

double Clock::timeOfDay() const {
  if (simulated_) return seconds_;
  LocalNow n = localNow();
  return n.tm.tm_hour * 3600 + n.tm.tm_min * 60 + n.tm.tm_sec + n.fraction;
}

Date Clock::today() const {
  if (simulated_) return date_;
  LocalNow n = localNow();
  return Date{n.tm.tm_year + 1900, n.tm.tm_mon + 1, n.tm.tm_mday};
}

std::string Clock::dateText() const {
  Date d = today();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return buf;
}

std::string Clock::timeText() const {
  int s = static_cast<int>(timeOfDay());
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (s / 3600) % 100, (s / 60) % 60, s % 60);
  return buf;
}

void Clock::sleep(double seconds) {
  // Written as a negation so that NaN returns here too, along with zero and negative times.
  if (!(seconds > 0)) return;
  if (!simulated_) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return;
  }
  seconds_ += seconds;
  // Each full day taken off moves the date on: at second 86399 of 31 December 1999, a sleep of 2
  // gives 86401, which becomes second 1 of 1 January 2000.
  while (seconds_ >= 86400) {
    seconds_ -= 86400;
    if (++date_.day > daysInMonth(date_.year, date_.month)) {
      date_.day = 1;
      if (++date_.month > 12) {
        date_.month = 1;
        ++date_.year;
      }
    }
  }
}

void Clock::set(Date date, double secondsOfDay) {
  date_ = date;
  seconds_ = secondsOfDay;
}

double secondsToNextTick(const Clock& clock) {
  const double t = clock.timeOfDay();
  // At 10.25 this gives 0.752, and on a whole second 1.002, so the wait is never zero.
  return 1.0 - (t - std::floor(t)) + 0.002;
}

}  // namespace wren
