// Text received on a call, from a system on the loopback network through the built-in modem
// and the terminal area to a pty standing for the host terminal, beside a plain `cat` of the
// same bytes into the same kind of pty, in glyph mode and in ANSI mode (whose CPU time, that
// of the thread doing the program's work, is set against glyph mode's); and the bytes a
// scrolled line costs on the terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "bench_support.h"
#include "host_screen.h"
#include "core/program.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/terminal/ansi_parser.h"
#include "platform/terminal/renderer.h"
#include "platform/line/port_description.h"
#include "platform/serial_line.h"
#include "screen/snapshot.h"

namespace wren {
namespace {

using bench::Screen;
using bench::writeAll;

constexpr std::size_t received = 10 * 1024 * 1024;

const std::string& boardText() {
  static const std::string text = bench::boardText(received);
  return text;
}

// A curses program's repaints, again and again: every row positioned, its text in runs of a
// few words each in a rendition of its own, box glyphs, REP for the rules, erases and moves.
const std::string& ansiText() {
  static const std::string text = [] {
    std::string t;
    unsigned seed = 11;
    const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    while (t.size() < received) {
      t += "\x1b[0;10m\x1b[H\x1b[J";
      for (int row = 1; row <= 24 && t.size() < received; ++row) {
        t += "\x1b[" + std::to_string(row) + ";" + std::to_string(1 + next() % 8) + "H";
        for (int col = 0; col < 70;) {
          t += "\x1b[0;" + std::string(next() % 2 ? "1;" : "") + std::to_string(30 + next() % 8) +
               ";" + std::to_string(40 + next() % 8) + "m";
          switch (next() % 4) {
            case 0:
              t += "\xc4\x1b[" + std::to_string(4 + next() % 12) + "b\xb3";
              col += 18;
              break;
            case 1:
              t += "\x1b[" + std::to_string(1 + next() % 4) + "C";
              col += 3;
              break;
            default: {
              const std::size_t length = 4 + next() % 12;
              for (std::size_t i = 0; i < length; ++i) t += static_cast<char>('a' + next() % 26);
              col += static_cast<int>(length);
            }
          }
        }
        t += "\x1b[K";
      }
    }
    t.resize(received);
    return t;
  }();
  return text;
}

// A board on the loopback network: for every byte a caller sends, the whole text.
class Board {
 public:
  explicit Board(const std::string& text = boardText()) {
    listener_ = bench::listenOnLoopback(port_);
    thread_ = std::thread([this, &text] {
      for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        char c;
        while (::recv(fd, &c, 1, 0) == 1)
          for (std::size_t sent = 0; sent < received;) {
            const ssize_t n = ::send(fd, text.data() + sent, received - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
          }
        ::close(fd);
      }
    });
  }
  ~Board() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Calls the board and takes its text `state.iterations()` times, each chunk as it is read
// shown by `show` and rendered, the frame written to a pty standing for the host terminal.
template <typename Show>
void receiveToTheHostTerminal(benchmark::State& state, const std::string& text, Show&& show) {
  Board board(text);
  bench::ScratchDirectory scratch;
  ::unsetenv("WRENFOLD_COM1");
  ::unsetenv("WRENFOLD_PHONEBOOK");
  writeWholeFile("WRENDIAL.TXT", "1 127.0.0.1:" + std::to_string(board.port()) + " raw\n");
  Host host(Clock::real());
  SerialLine& port = host.serial;
  port.open(parsePortDescription("COM1:2400,N,8,1,CS5000,CD,DS"));
  port.write("ATE0S13=0DT1\r");
  std::string seen;
  while (seen.find("CONNECT") == std::string::npos) {
    port.waitLine(1);
    seen += port.readWaiting();
  }
  std::size_t sent = 0;
  for (auto _ : state) {
    Screen screen;
    VideoMemory& video = host.video;
    video.setColour(15, 4);
    video.setTextView(1, 24);
    video.clearScreen();
    TerminalModel model;
    RenderOptions options;
    sent = 0;
    port.write("g");
    for (std::size_t taken = 0; taken < received;) {
      port.waitLine(1);
      std::string chunk = port.readWaiting();
      if (chunk.empty()) continue;
      taken += chunk.size();
      show(host, chunk);
      options.brightBackgrounds = video.brightBackgrounds();
      const std::string frame = renderFrame(model, video.visible(), video.cursor(), options);
      writeAll(screen.pty.slave, frame.data(), frame.size());
      sent += frame.size();
    }
    screen.finish(sent);
  }
  port.close();
  state.counters["bytes_to_terminal"] = static_cast<double>(sent);
}

void BM_ReceivedTextToTheHostTerminal(benchmark::State& state) {
  receiveToTheHostTerminal(state, boardText(), [](Host& host, std::string& chunk) {
    filterTerminalText(host, chunk);
    host.video.printControl(chunk);
  });
}

// The same in ANSI mode, with a stream heavy in renditions and cursor moves.
void BM_AnsiReceivedToTheHostTerminal(benchmark::State& state) {
  AnsiParser parser;
  std::unique_ptr<AnsiScreen> screen;
  receiveToTheHostTerminal(state, ansiText(), [&](Host& host, std::string& chunk) {
    if (!screen) screen = std::make_unique<AnsiScreen>(host.video);
    std::string_view rest = chunk;
    while (!rest.empty()) {
      AnsiOutput out;
      rest.remove_prefix(parser.feed(rest, *screen, out));
    }
  });
}

void plainCatIntoAPty(benchmark::State& state, const std::string& text) {
  constexpr std::size_t catBlock = 128 * 1024;
  for (auto _ : state) {
    Screen screen;
    for (std::size_t at = 0; at < received; at += catBlock)
      writeAll(screen.pty.slave, text.data() + at, std::min(catBlock, received - at));
    screen.finish(received);
  }
  state.counters["bytes_to_terminal"] = static_cast<double>(received);
}

void BM_PlainCatIntoAPty(benchmark::State& state) { plainCatIntoAPty(state, boardText()); }
void BM_PlainCatAnsiIntoAPty(benchmark::State& state) { plainCatIntoAPty(state, ansiText()); }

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
BENCHMARK(BM_AnsiReceivedToTheHostTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCatAnsiIntoAPty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BytesPerScrolledLine);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
