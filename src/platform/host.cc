#include "platform/host.h"

#include <algorithm>

namespace wren {

Key Host::noteRead(Key key) {
  if (!key.isNone()) {
    lastKeyRead = key;
    ++keysRead;
  }
  return key;
}

void Host::flush() {
  int bells = video.takeBells();
  if (!display) return;
  // Bells printed since the last frame ring once: a line that floods us with byte 7 would
  // otherwise keep the host terminal busy ringing.
  if (bells > 0) display->bell();
  display->present(video);
}

Key Host::pollKey() {
  flush();
  if (!keyboard.keyWaiting() && keySource) keySource->fetch(keyboard, clock, 0.02);
  return noteRead(keyboard.takeKey());
}

Key Host::waitKey() {
  flush();
  for (;;) {
    if (keyboard.keyWaiting()) return noteRead(keyboard.takeKey());
    if (keySource) {
      keySource->fetch(keyboard, clock, 0.25);
      flush();
    } else {
      clock.sleep(0.05);
    }
  }
}

std::uint8_t Host::readRawKey() {
  flush();
  while (!keyboard.keyWaiting()) {
    if (keySource)
      keySource->fetch(keyboard, clock, 0.25);
    else
      clock.sleep(0.05);
  }
  return keyboard.takeByte();
}

void Host::pause(double seconds) {
  flush();
  if (!(seconds > 0)) return;
  // Elapsed time is measured across midnight, where the time of day starts again at 0; a
  // target computed past 86400 would otherwise never be reached.
  const double start = clock.timeOfDay();
  for (;;) {
    double elapsed = clock.timeOfDay() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= seconds) return;
    double rest = seconds - elapsed;
    // A simulated clock jumps; the floor keeps rounding from stalling it.
    clock.sleep(clock.isSimulated() ? std::max(rest, 1e-6) : std::min(rest, 0.05));
    if (display) flush();
  }
}

void Host::tone(int frequency, int ticks) {
  ++tonesSounded;
  if (display && frequency > 0) display->bell();
  pause(ticks / 18.2);
}

}  // namespace wren
