#include "terminal/remote_output.h"

#include "platform/host.h"
#include "platform/serial_line.h"
#include "terminal/error_line.h"

namespace wren {

namespace {

// Bytes written at one pass; the pace allows only a few anyway.
constexpr std::size_t mostAtOnce = 16;

bool answerFits(Terminal& t) { return t.output.betweenKeys() && t.host.serial.canTakeMore(16); }

// A line that fails drops what waited for it: the error line tells the user, and the text
// would only fail again.
template <typename Step>
void sendStep(Terminal& t, Step&& step) {
  if (!runStep(t, step)) dropOutput(t);
}

}  // namespace

bool queueTyped(Terminal& t, const std::string& bytes) {
  if (t.output.add(bytes, t.host.clock.timeOfDay())) return true;
  t.host.video.ringBell();
  return false;
}

void sendDueOutput(Terminal& t) {
  if (t.output.empty() && t.answers.waiting() == 0) return;
  sendStep(t, [&] {
    SerialLine& port = t.host.serial;
    t.answers.flush([&] { return answerFits(t); }, [&](const std::string& a) { port.write(a); });
    while (!t.output.empty() && port.canTakeMore(mostAtOnce)) {
      const std::string due = t.output.takeDue(t.host.clock.timeOfDay(), mostAtOnce);
      if (due.empty()) break;
      port.write(due);
    }
  });
}

double secondsToNextOutput(Terminal& t) {
  // A line that takes nothing wakes no poll when it takes again, so it is looked at a few
  // times a second instead of in a spin.
  constexpr double lookAgain = 0.05;
  if (t.output.empty() && t.answers.waiting() == 0) return t.output.secondsToNext(0);
  bool takes = false;
  runStep(t, [&] { takes = t.host.serial.canTakeMore(mostAtOnce); });
  if (!takes || t.answers.waiting() > 0) return lookAgain;
  return t.output.secondsToNext(t.host.clock.timeOfDay());
}

void answerReports(Terminal& t, const std::string& replies) {
  if (replies.empty()) return;
  sendStep(t, [&] {
    SerialLine& port = t.host.serial;
    t.answers.offer(replies, [&] { return answerFits(t); },
                    [&](const std::string& a) { port.write(a); });
  });
}

void sendAllOutput(Terminal& t) {
  if (t.output.empty()) return;
  const std::string rest = t.output.takeAll();
  sendStep(t, [&] { t.host.serial.write(rest); });
}

void dropOutput(Terminal& t) {
  t.output.clear();
  t.answers.clear();
}

}  // namespace wren
