// A ZMODEM download of 10 MB in the terminal's way: the built-in modem calls the remote system
// on the loopback network, whose lrzsz sends the file, and the provided DSZ receives it with
// rz on the line lent to it, in a private directory, from which the file is then moved in as
// the terminal does with every download. Beside it, lrzsz's sz and rz straight over a socket pair. The
// times are of the transfer alone (from the start of the receiving program to its end); the
// CPU of everything that took part is reported per run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench_support.h"
#include "platform/files/arrivals.h"
#include "platform/line/line_lending.h"
#include "platform/line/port_description.h"
#include "platform/line/serial.h"
#include "remote/remote_system.h"
#include "remote/remote_transfers.h"
#include "terminal/transfer_programs.h"

namespace wren {
namespace {

constexpr std::size_t fileSize = 10 << 20;

void writeTestFile(const std::string& path) {
  std::string data(fileSize, '\0');
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
  std::ofstream(path, std::ios::binary) << data;
}

double cpuSeconds(int who) {
  rusage u{};
  ::getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Every CPU second of this process and of the children it waited for.
double allCpu() { return cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN); }

pid_t spawn(const std::string& command, const std::string& directory, int in, int out,
            const std::string& lentLine = "") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (!lentLine.empty()) {
      ::setenv(lentLineVariable, lentLine.c_str(), 1);
      const std::string path =
          std::string(std::getenv("PATH")) + ":" + transferProgramDirectory();
      ::setenv("PATH", path.c_str(), 1);
    }
    const int quiet = ::open("/dev/null", O_RDWR);
    ::dup2(in >= 0 ? in : quiet, STDIN_FILENO);
    if (out >= 0) ::dup2(out, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

void waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("a transfer program failed");
}

// Reads the port until `marker`; what came after it goes back for the next reader.
void readUntil(SerialPort& port, const std::string& marker) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::size_t at;
  while ((at = got.find(marker)) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no " + marker);
    port.waitLine(0.05);
    got += port.readWaiting();
  }
  port.unread(got.substr(at + marker.size()));
}

void BM_ZmodemThroughTheModem(benchmark::State& state) {
  bench::ScratchDirectory scratch;
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::create_directories("board");
  writeTestFile("board/DATA.BIN");
  ::unsetenv("WRENFOLD_COM1");
  RemoteSystem board({0, true, ""});
  addTransferCommands(board, here + "/board");
  std::thread serving([&] { board.run(); });
  double cpu = 0;
  for (auto _ : state) {
    std::filesystem::remove_all("local");
    std::filesystem::create_directories("local");
    SerialPort port;
    port.open(parsePortDescription("COM1:2400,N,8,1,CS5000,CD,DS"));
    port.write("ATE0S13=0S14=0\r");
    readUntil(port, "OK\r\n");
    port.write("ATDT127.0.0.1:" + std::to_string(board.port()) + "\r");
    readUntil(port, "CONNECT 2400\r\n");
    readUntil(port, "Choice: ");
    port.write("ZDATA.BIN\r");
    readUntil(port, "now.\r\n");

    const double cpuBefore = allCpu();
    const auto start = std::chrono::steady_clock::now();
    {
      std::filesystem::current_path(here + "/local");
      ArrivalDirectory arrivals;
      LentLine lent(port);
      const pid_t child = spawn("DSZ port 1 speed 2400 handshake on rz ",
                                here + "/local/" + arrivals.path(), -1, -1, lent.name());
      const int status = lent.relayUntilExit(child);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("the transfer failed");
      arrivals.sweep(ArrivalEnd::whole);
      std::filesystem::current_path(here);
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += allCpu() - cpuBefore;
    if (std::filesystem::file_size("local/DATA.BIN") != fileSize)
      state.SkipWithError("the file did not arrive whole");
    port.write("+++");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    port.write("ATH0\r");
  }
  board.stop();
  serving.join();
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
}
BENCHMARK(BM_ZmodemThroughTheModem)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainLrzszSocketPair(benchmark::State& state) {
  bench::ScratchDirectory scratch;
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::create_directories("board");
  writeTestFile("board/DATA.BIN");
  double cpu = 0;
  for (auto _ : state) {
    std::filesystem::remove_all("local");
    std::filesystem::create_directories("local");
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    const double cpuBefore = allCpu();
    const auto start = std::chrono::steady_clock::now();
    const pid_t sender = spawn("exec sz -q DATA.BIN", here + "/board", pair[0], pair[0]);
    const pid_t receiver = spawn("exec rz -q", here + "/local", pair[1], pair[1]);
    ::close(pair[0]);
    ::close(pair[1]);
    waitFor(receiver);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    waitFor(sender);
    cpu += allCpu() - cpuBefore;
    if (std::filesystem::file_size("local/DATA.BIN") != fileSize)
      state.SkipWithError("the file did not arrive whole");
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
}
BENCHMARK(BM_PlainLrzszSocketPair)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wren

BENCHMARK_MAIN();
