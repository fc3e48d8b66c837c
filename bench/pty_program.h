// wrenfd82 run whole on a pseudo-terminal of 80 x 25, in a demo directory made by the demo
// maker of the same build, for the benchmarks that time or watch the real program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace wren::bench {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

inline fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A demo directory made once by the demo maker of the same build.
inline const fs::path& demo() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("wren-bench-start-" + std::to_string(getpid()));
    fs::remove_all(d);
    const std::string make = (buildDir() / "wren_make_demo").string() + " " + d.string() +
                             " >/dev/null";
    if (std::system(make.c_str()) != 0) std::abort();
    // Removed with the benchmark program.
    std::atexit([] { fs::remove_all(demo()); });
    return d;
  }();
  return dir;
}

struct Running {
  pid_t pid = -1;
  int master = -1;
  std::string seen;

  // Starts wrenfd82 in the demo; `com1` null leaves the built-in modem.
  explicit Running(const char* com1) {
    winsize size{25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (chdir(demo().c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      if (com1) setenv("WRENFOLD_COM1", com1, 1); else unsetenv("WRENFOLD_COM1");
      const std::string program = (buildDir() / "wrenfd82").string();
      execl(program.c_str(), "wrenfd82", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Running() {
    kill(pid, SIGTERM);
    drainFor(0.05);
    waitpid(pid, nullptr, 0);
    close(master);
  }
  // Reads what the program draws for a while; true when `text` has appeared.
  bool drainUntil(const std::string& text, double seconds) {
    const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (seen.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t got = read(master, buf, sizeof buf);
      if (got <= 0) return false;
      seen.append(buf, static_cast<std::size_t>(got));
    }
    return true;
  }
  void drainFor(double seconds) { drainUntil(std::string(1, '\0') + "never", seconds); }
  void type(const std::string& keys) {
    if (write(master, keys.data(), keys.size()) < 0) std::abort();
  }
};

// Voluntary and involuntary context switches, and user + system CPU seconds, of a process.
struct Usage {
  long switches = 0;
  double cpu = 0;
};

inline Usage usageOf(pid_t pid) {
  Usage u;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      u.switches += std::stol(line.substr(line.find(':') + 1));
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stol(field);
  u.cpu = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return u;
}

}  // namespace wren::bench
