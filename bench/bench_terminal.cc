// Text received on a call through the terminal area to the host terminal, beside a plain copy
// of the same bytes from the same kind of line into the same kind of terminal; and the bytes a
// scrolled line costs on the host terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/program.h"
#include "platform/renderer.h"
#include "platform/serial.h"
#include "screen/snapshot.h"

namespace wren {
namespace {

constexpr std::size_t received = 10 * 1024 * 1024;

// Lines of varied length, as a board's text is, with the CR LF a remote sends.
const std::string& boardText() {
  static const std::string text = [] {
    std::string t;
    unsigned seed = 7;
    while (t.size() < received) {
      seed = seed * 1103515245 + 12345;
      const std::size_t length = 20 + (seed >> 16) % 60;
      for (std::size_t i = 0; i < length; ++i) t += static_cast<char>('!' + (i * 7 + seed) % 90);
      t += "\r\n";
    }
    t.resize(received);
    return t;
  }();
  return text;
}

struct Pty {
  Pty() {
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    ::close(master);
    if (slave >= 0) ::close(slave);
  }
  int master = -1, slave = -1;
  char name[128] = {};
};

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
}

// The remote side feeding the line, and the host terminal's reader draining the screen side.
struct Call {
  Call() {
    ::setenv("WRENFOLD_COM1", line.name, 1);
    feeder = std::thread([this] { writeAll(line.master, boardText().data(), received); });
    drainer = std::thread([this] {
      char buffer[65536];
      for (;;) {
        pollfd p{screen.master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
          if (done) return;
          continue;
        }
        const ssize_t n = ::read(screen.master, buffer, sizeof buffer);
        if (n > 0) shown += static_cast<std::size_t>(n);
      }
    });
  }
  // Waits until the host terminal has read everything written to it.
  void finish(std::size_t written) {
    while (shown.load() < written) std::this_thread::yield();
    done = true;
    feeder.join();
    drainer.join();
  }
  Pty line, screen;
  std::thread feeder, drainer;
  std::atomic<std::size_t> shown{0};
  std::atomic<bool> done{false};
};

void BM_ReceivedTextToTheHostTerminal(benchmark::State& state) {
  std::size_t sent = 0;
  for (auto _ : state) {
    Call call;
    Host host(Clock::real());
    SerialPort& port = host.serial;
    port.open(parsePortDescription("COM1:2400,N,8,1,CS5000,CD,DS"));
    VideoMemory& video = host.video;
    video.setColour(15, 4);
    video.setTextView(1, 24);
    video.clearScreen();
    TerminalModel model;
    sent = 0;
    std::size_t taken = 0;
    while (taken < received) {
      std::string chunk = port.readWaiting();
      if (chunk.empty()) {
        pollfd p{call.line.slave, POLLIN, 0};
        ::poll(&p, 1, 10);
        continue;
      }
      taken += chunk.size();
      filterTerminalText(host, chunk);
      video.printControl(chunk);
      const std::string frame = renderFrame(model, video.visible(), video.cursor(), RenderOptions{});
      writeAll(call.screen.slave, frame.data(), frame.size());
      sent += frame.size();
    }
    port.close();
    call.finish(sent);
  }
  state.counters["bytes_to_terminal"] = static_cast<double>(sent);
}

void BM_PlainCatIntoAPty(benchmark::State& state) {
  for (auto _ : state) {
    Call call;
    const int in = ::open(call.line.name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    termios t{};
    ::tcgetattr(in, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(in, TCSANOW, &t);
    char buffer[4096];
    std::size_t taken = 0;
    while (taken < received) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n <= 0) {
        pollfd p{in, POLLIN, 0};
        ::poll(&p, 1, 10);
        continue;
      }
      taken += static_cast<std::size_t>(n);
      writeAll(call.screen.slave, buffer, static_cast<std::size_t>(n));
    }
    ::close(in);
    call.finish(taken);
  }
  state.counters["bytes_to_terminal"] = static_cast<double>(received);
}

// One received line at the bottom of a full terminal area: what the host terminal is sent.
void BM_BytesPerScrolledLine(benchmark::State& state) {
  Host host(Clock::simulated(Date{1992, 6, 15}, 0));
  VideoMemory& video = host.video;
  video.setColour(15, 4);
  video.setTextView(1, 24);
  video.clearScreen();
  TerminalModel model;
  const std::string& text = boardText();
  std::size_t at = 0, bytes = 0, lines = 0;
  auto nextLine = [&] {
    const std::size_t end = text.find("\r\n", at) + 2;
    std::string line = text.substr(at, end - at);
    at = end < text.size() - 100 ? end : 0;
    filterTerminalText(host, line);
    video.printControl(line);
  };
  for (int i = 0; i < 30; ++i) nextLine();
  renderFrame(model, video.visible(), video.cursor(), RenderOptions{});
  for (auto _ : state) {
    nextLine();
    const std::string frame = renderFrame(model, video.visible(), video.cursor(), RenderOptions{});
    bytes += frame.size();
    ++lines;
    benchmark::DoNotOptimize(frame);
  }
  state.counters["bytes_per_line"] = static_cast<double>(bytes) / static_cast<double>(lines);
}

BENCHMARK(BM_ReceivedTextToTheHostTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCatIntoAPty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BytesPerScrolledLine);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
