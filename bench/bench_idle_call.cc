// Idle with a call on line: the CPU the program uses over 10 seconds while it waits for a key
// or the line, as the terminal does on line, with a remote that sends nothing.
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench_support.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/line/port_description.h"
#include "platform/serial_line.h"

namespace {

double processCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  int port = 0;
  const int listener = wren::bench::listenOnLoopback(port);
  wren::bench::ScratchDirectory scratch;
  ::unsetenv("WRENFOLD_COM1");
  wren::Host host(wren::Clock::real());
  host.serial.open(wren::parsePortDescription("COM1:2400,N,8,1,CS5000,CD,DS"));
  host.serial.write("ATE0S13=0DT127.0.0.1:" + std::to_string(port) + "\r");
  // The call is accepted by the kernel's backlog; the remote never says a word.
  // The echo is read as it comes, or the modem would hold the result back for it.
  while (!host.serial.carrier()) {
    host.waitForKeyOrLine(0.25);
    host.serial.readWaiting();
  }
  host.serial.readWaiting();

  const double cpuBefore = processCpuSeconds();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int wakes = 0;
  while (std::chrono::steady_clock::now() < end) {
    // The terminal's on-line loop: carrier, received bytes, keys.
    if (!host.serial.carrier()) break;
    if (host.serial.bytesWaiting() > 0) host.serial.readWaiting();
    host.pollKey();
    host.waitForKeyOrLine(0.25);
    ++wakes;
  }
  const double cpu = processCpuSeconds() - cpuBefore;
  std::printf("idle with a call on line, over 10 s: %.3f %% of one core (%d wakes, carrier %s)\n",
              cpu / 10 * 100, wakes, host.serial.carrier() ? "on" : "lost");
  ::close(listener);
  return 0;
}
