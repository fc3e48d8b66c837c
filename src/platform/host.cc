#include "platform/host.h"

#include <algorithm>

#include "platform/terminal/display.h"
#include "platform/terminal/end_request.h"
#include "platform/terminal/signal_restore.h"
#include "platform/line/serial.h"
#include "platform/printer/printer.h"

namespace wren {

namespace {

// A wait for keys with nothing else to wake for still returns now and then; long enough that
// an idle program costs nothing.
constexpr double longWait = 3600;

}  // namespace

Host::Host(Clock c)
    : clock(c),
      serial_(std::make_unique<SerialPort>()),
      printer_(std::make_unique<Printer>()),
      serial(*serial_),
      printer(*printer_) {
  serial.setClock(&clock);
  printer.setClock(&clock);
}

Host::~Host() = default;

Key Host::noteRead(Key key) {
  if (!key.isNone()) {
    lastKeyRead = key;
    ++keysRead;
  }
  return key;
}

void Host::flush() {
  const int bells = video.takeBells();
  if (!display) return;
  // Bells printed since the last frame ring once, and no more often than twice a second: a
  // line that floods us with byte 7 would otherwise keep the host terminal ringing. Those
  // in between are dropped, not saved up for later.
  if (bells > 0) {
    const double now = clock.timeOfDay();
    double since = now - lastBell_;
    if (since < 0) since += 86400;
    if (lastBell_ < 0 || since >= 0.5) {
      display->bell();
      lastBell_ = now;
    }
  }
  display->present(video);
}

bool Host::fetchKeys(double seconds) {
  serial.service();
  // News already there still lets the keys be looked at, only without waiting for them, so a
  // busy line never keeps the keyboard from being read.
  const bool news = serial.takeNews();
  if (keyboard.keyWaiting()) return true;
  const double wait = news ? 0 : seconds;
  if (keySource) {
    keySource->alsoWake = &serial;
    keySource->fetch(keyboard, clock, wait);
  } else if (clock.isSimulated()) {
    clock.sleep(wait);
  } else {
    serial.waitLine(wait);
  }
  serial.service();
  return serial.takeNews() || news || keyboard.keyWaiting();
}

Key Host::pollKey() {
  flush();
  if (!keyboard.keyWaiting()) fetchKeys(0.02);
  return noteRead(keyboard.takeKey());
}

Key Host::waitKey() {
  flush();
  while (!keyboard.keyWaiting()) {
    fetchKeys(longWait);
    flush();
  }
  return noteRead(keyboard.takeKey());
}

Key Host::waitKeyFor(double seconds) {
  flush();
  const double start = clock.timeOfDay();
  bool looked = false;
  while (!keyboard.keyWaiting()) {
    double elapsed = clock.timeOfDay() - start;
    if (elapsed < 0) elapsed += 86400;
    if (looked && elapsed >= seconds) break;
    fetchKeys(std::max(seconds - elapsed, 0.0));
    looked = true;
    flush();
  }
  return noteRead(keyboard.takeKey());
}

std::uint8_t Host::readRawKey() {
  flush();
  while (!keyboard.keyWaiting()) {
    fetchKeys(longWait);
    flush();
  }
  return keyboard.takeByte();
}

Host::Woke Host::waitForKeyOrLine(double seconds) {
  flush();
  // Time is counted on the host's clock, so that a simulated clock ends the wait too.
  const double start = clock.timeOfDay();
  for (;;) {
    if (keyboard.keyWaiting()) return Woke::key;
    double elapsed = clock.timeOfDay() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= seconds) {
      serial.service();
      return serial.takeNews() ? Woke::line : Woke::time;
    }
    const bool news = fetchKeys(seconds - elapsed);
    if (keyboard.keyWaiting()) return Woke::key;
    if (news) return Woke::line;
    flush();
  }
}

void Host::pause(double seconds) {
  flush();
  if (!(seconds > 0)) return;
  // Elapsed time is measured across midnight, where the time of day starts again at 0; a
  // target computed past 86400 would otherwise never be reached.
  const double start = clock.timeOfDay();
  for (;;) {
    // A pause is a wait as a key's is: an end asked for from outside does not wait for it.
    if (endRequested()) throw EndRequested{};
    double elapsed = clock.timeOfDay() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= seconds) return;
    double rest = seconds - elapsed;
    // A simulated clock jumps; the floor keeps rounding from stalling it. A real one sleeps
    // on the line, so what it receives meanwhile is taken in as it comes.
    if (clock.isSimulated()) {
      clock.sleep(std::max(rest, 1e-6));
      serial.service();
    } else {
      serial.waitLine(std::min(rest, 0.05));
    }
    if (display) flush();
  }
}

bool Host::pauseForLine(double seconds) {
  flush();
  const double start = clock.timeOfDay();
  for (;;) {
    if (endRequested()) throw EndRequested{};
    double elapsed = clock.timeOfDay() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= seconds) return false;
    const double rest = seconds - elapsed;
    bool news;
    if (clock.isSimulated()) {
      const double step = std::min(rest, 0.01);
      news = serial.waitLine(step);
      clock.sleep(std::max(step, 1e-6));
    } else {
      news = serial.waitLine(rest);
    }
    if (news) return true;
  }
}

void Host::tone(int frequency, int ticks) {
  ++tonesSounded;
  if (display && frequency > 0) display->bell();
  pause(ticks / 18.2);
}

}  // namespace wren
