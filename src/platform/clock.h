// The time of day and the date: the host's, or a simulated one that tests set and advance.
#pragma once

#include <string>

namespace wren {

struct Date {
  int year = 2000;
  int month = 1;
  int day = 1;
};

class Clock {
 public:
  static Clock real() { return Clock(false); }
  static Clock simulated(Date date, double secondsOfDay) {
    Clock c(true);
    c.date_ = date;
    c.seconds_ = secondsOfDay;
    return c;
  }

  bool isSimulated() const { return simulated_; }
  // Seconds since midnight, fractions included.
  double timeOfDay() const;
  Date today() const;
  // "mm-dd-yyyy" and "hh:mm:ss".
  std::string dateText() const;
  std::string timeText() const;
  // Real: sleeps in the kernel. Simulated: time moves on at once.
  void sleep(double seconds);
  // Simulated only: sets the date and time of day.
  void set(Date date, double secondsOfDay);

 private:
  explicit Clock(bool simulated) : simulated_(simulated) {}
  bool simulated_;
  Date date_;
  double seconds_ = 0;
};

// Seconds until the time of day shown as hh:mm:ss next changes, a little past the moment so
// that it has changed when it is read.
double secondsToNextTick(const Clock& clock);

}  // namespace wren
