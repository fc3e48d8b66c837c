// The built-in modem on line: 100 MB from a server on the loopback network to the program's
// reads of the serial port, beside a plain socket read of the same bytes; and the CPU the
// program spends per MB.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "bench_support.h"
#include "platform/files/files.h"
#include "platform/line/port_description.h"
#include "platform/line/serial.h"

namespace wren {
namespace {

// Both benchmarks send one byte to a Streamer running on its own thread, take in one block, and
// compare its byte sum with blockSum() before report() turns bytes and thread CPU into counters.
// The block is 104,857,600 bytes and has to stay a whole multiple of Streamer's 1 MB pattern, or
// blockSum() no longer matches what is sent.
constexpr std::size_t block = 100 << 20;

// For every byte it receives, sends `block` bytes as fast as the connection takes them; one
// caller at a time.
class Streamer {
 public:
  Streamer() : data_(1 << 20, '\0') {
    // 131 is odd, so each run of 256 bytes holds every byte value once: 7, 138, 13 and so on.
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] = static_cast<char>(i * 131 + 7);
    listener_ = bench::listenOnLoopback(port_);
    // Started last, because serve() reads listener_ and data_ at once.
    thread_ = std::thread([this] { serve(); });
  }
  ~Streamer() {
    ::shutdown(listener_, SHUT_RDWR);
    // The shutdown makes accept4 fail, which ends serve(), but it does not wake a recv on an
    // accepted connection: the caller must have hung up first, or this join waits.
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  // The sum of the bytes of one block, to check what arrived.
  std::uint64_t blockSum() const {
    std::uint64_t sum = 0;
    for (unsigned char c : data_) sum += c;
    // The pattern sums to 133,693,440 and goes out 100 times, giving 13,369,344,000, which needs
    // more than 32 bits.
    return sum * (block / data_.size());
  }

 private:
  void serve() {
    for (;;) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      char c;
      while (::recv(fd, &c, 1, 0) == 1) {
        for (std::size_t sent = 0; sent < block;) {
          // The pattern is sent round and round: with 1,500,000 bytes sent, the next send starts
          // at offset 451,424 and offers the 597,152 bytes left before the wrap.
          ssize_t n = ::send(fd, data_.data() + sent % data_.size(),
                             std::min(data_.size() - sent % data_.size(), block - sent),
                             MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      }
      ::close(fd);
    }
  }

  std::string data_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

double threadCpuSeconds() {
  // Counts the calling thread alone, so the Streamer's sending stays out of the figure.
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void report(benchmark::State& state, double cpuStart) {
  const double megabytes = static_cast<double>(state.iterations() * block) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block));
  state.counters["cpu_ms_per_MB"] = (threadCpuSeconds() - cpuStart) * 1000 / megabytes;
}

void BM_ModemOnLine(benchmark::State& state) {
  Streamer server;
  bench::ScratchDirectory scratch;
  ::unsetenv("WRENFOLD_COM1");
  ::unsetenv("WRENFOLD_PHONEBOOK");
  // The name is relative, so the scratch directory must already be current.
  writeWholeFile("WRENDIAL.TXT", "1 127.0.0.1:" + std::to_string(server.port()) + " raw\n");
  SerialPort port;
  port.open(parsePortDescription("COM1:115200,N,8,1,CS5000,CD,DS"));
  port.write("ATE0S13=0DT1\r");
  std::string seen;
  // Replies are gathered in one string because CONNECT may arrive split between reads.
  while (seen.find("CONNECT") == std::string::npos) {
    port.waitLine(1);
    seen += port.readWaiting();
  }
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    port.write("g");
    std::size_t got = 0;
    std::uint64_t sum = 0;
    while (got < block) {
      port.waitLine(1);
      const std::string chunk = port.readWaiting();
      for (unsigned char c : chunk) sum += c;
      got += chunk.size();
    }
    if (sum != server.blockSum()) state.SkipWithError("the bytes that came are not those sent");
  }
  report(state, cpuStart);
}

void BM_PlainSocket(benchmark::State& state) {
  Streamer server;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(server.port()));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    throw std::runtime_error("cannot call the loopback server");
  std::string buffer(256 * 1024, '\0');
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    char g = 'g';
    ::send(fd, &g, 1, 0);
    std::size_t got = 0;
    std::uint64_t sum = 0;
    while (got < block) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 1000);
      // After a poll that timed out this returns -1 instead of blocking, and the loop polls again.
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n <= 0) continue;
      // Without the cast, a signed char would add byte 138 as -118 and spoil the sum.
      for (ssize_t i = 0; i < n; ++i) sum += static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
      got += static_cast<std::size_t>(n);
    }
    if (sum != server.blockSum()) state.SkipWithError("the bytes that came are not those sent");
  }
  ::close(fd);
  report(state, cpuStart);
}

// Wall time is used because much of a transfer is spent waiting, which CPU time would miss.
BENCHMARK(BM_ModemOnLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
