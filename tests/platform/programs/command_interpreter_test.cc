#include "platform/programs/command_interpreter.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/terminal/display.h"
#include "support/session.h"

namespace wren {
namespace {

using test::TempDir;

// Records the hand-over and the take-back, and what the child had done by then.
struct LendingDisplay : Display {
  void present(const VideoMemory&) override { ++presents; }
  void bell() override {}
  void handOver() override { events.push_back(std::string("over:") + (fileExists("ran") ? "ran" : "-")); }
  void takeBack() override { events.push_back(std::string("back:") + (fileExists("ran") ? "ran" : "-")); }
  std::vector<std::string> events;
  int presents = 0;
};

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommandInterpreter, LendsTheTerminalForExactlyTheChildsRun) {
  TempDir dir;
  Host host(Clock::simulated(Date{1992, 6, 15}, 0));
  LendingDisplay display;
  host.display = &display;
  EXPECT_EQ(runCommandLine(host, "touch ran"), 0);
  EXPECT_EQ(display.events, (std::vector<std::string>{"over:-", "back:ran"}));
}

TEST(CommandInterpreter, ResultIsTheExitStatusOrTheSignalAndNeverAThrow) {
  TempDir dir;
  Host host(Clock::simulated(Date{1992, 6, 15}, 0));
  LendingDisplay display;
  host.display = &display;
  struct Case {
    const char* line;
    int result;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -KILL $$", 128 + SIGKILL},
      {"kill -TERM $$", 128 + SIGTERM},
      {"no-such-command-of-wrenfold 2>/dev/null", 127},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(runCommandLine(host, c.line), c.result) << c.line;
  // Every run gave the terminal back, however the child ended.
  EXPECT_EQ(display.events.size(), 2 * std::size(cases));
}

TEST(CommandInterpreter, ChildGetsTheEnvironmentAndTheDirectoryAppendedToPath) {
  TempDir dir;
  Host host(Clock::simulated(Date{1992, 6, 15}, 0));
  std::filesystem::create_directory("tools");
  {
    std::ofstream tool("tools/wren-probe-tool");
    tool << "#!/bin/sh\necho \"tool:$WREN_PROBE\"\n";
  }
  ::chmod("tools/wren-probe-tool", 0755);
  ChildRun run;
  run.environment = {{"WREN_PROBE", "a b;c"}, {"HOME", "/nowhere"}};
  run.pathLast = dir.path() + "/tools";
  EXPECT_EQ(runCommandLine(host,
                           "wren-probe-tool > out; echo \"$HOME\" >> out; "
                           "case \"$PATH\" in *:\"" + run.pathLast + "\") echo last >> out;; esac",
                           run),
            0);
  EXPECT_EQ(slurp("out"), "tool:a b;c\n/nowhere\nlast\n");
  // Our own environment is not changed by the child's.
  EXPECT_EQ(std::getenv("WREN_PROBE"), nullptr);
}

TEST(CommandInterpreter, WorkingDirectoryIsRestoredAndSuperviseReplacesTheWait) {
  TempDir dir;
  Host host(Clock::simulated(Date{1992, 6, 15}, 0));
  const std::string before = std::filesystem::current_path().string();
  pid_t seen = 0;
  ChildRun run;
  run.supervise = [&](pid_t pid) {
    seen = pid;
    // Whatever the supervisor does meanwhile, the program comes back where it was.
    if (::chdir("/") != 0) ADD_FAILURE();
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  };
  EXPECT_EQ(runCommandLine(host, "cd /tmp; exit 5", run), 5);
  EXPECT_GT(seen, 0);
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}

// A user's terminal on a pseudo-terminal: a test process becomes its session leader and runs
// the program's side there (by default the interactive shell), as from the user's terminal.
struct ShellOnPty {
  // Starts `side` in a child with the given environment changes ("" unsets); its result is
  // the child's exit status.
  explicit ShellOnPty(const std::vector<std::pair<std::string, std::string>>& env,
                      std::function<int(Host&)> side = [](Host& h) {
                        return runInteractiveShell(h);
                      }) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::abort();
    pid = ::fork();
    if (pid == 0) {
      ::close(master);
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
      for (const auto& [name, value] : env) {
        if (value.empty())
          ::unsetenv(name.c_str());
        else
          ::setenv(name.c_str(), value.c_str(), 1);
      }
      Host host(Clock::simulated(Date{1992, 6, 15}, 0));
      ::_exit(side(host));
    }
    ::close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~ShellOnPty() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(master);
  }
  void type(const std::string& text) {
    ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Waits (reading what the shell writes) until the text was shown.
  bool waitFor(const std::string& text, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (output.find(text) != std::string::npos) return true;
      drain(50);
    }
    return output.find(text) != std::string::npos;
  }
  // The exit status of the program's side, or -1 when it has not ended in time.
  int result(double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
      }
      drain(20);
    }
    return -1;
  }
  void drain(int ms) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, ms) > 0) {
      char buf[4096];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) output.append(buf, static_cast<std::size_t>(n));
    }
  }

  int master = -1;
  int slave = -1;
  pid_t pid = -1;
  std::string output;
};

std::string shellPath(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/"}) {
    std::string path = std::string(dir) + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// The user's start-up file of each shell leaves a mark that it was read and prints a prompt
// we can wait for; it must be read as usual and stay as it was.
TEST(InteractiveShell, ExitWordEndsEveryShellAndTheUsersFilesAreReadUntouched) {
  struct Case {
    const char* shell;
    const char* startupFile;
  } cases[] = {{"bash", ".bashrc"}, {"dash", ".shrc"}, {"zsh", ".zshrc"}};
  int tried = 0;
  for (const Case& c : cases) {
    const std::string path = shellPath(c.shell);
    if (path.empty()) continue;  // not installed here
    ++tried;
    TempDir home;
    const std::string rc =
        "touch \"$HOME/read-" + std::string(c.shell) + "\"\nPS1='ready> '\nPROMPT='ready> '\n";
    {
      std::ofstream out(home.path() + "/" + c.startupFile);
      out << rc;
    }
    ShellOnPty pty({{"SHELL", path},
                    {"HOME", home.path()},
                    {"ENV", home.path() + "/.shrc"},
                    {"ZDOTDIR", ""},
                    {"TERM", "dumb"}});
    ASSERT_TRUE(pty.waitFor("ready> ")) << c.shell << ": " << pty.output;
    pty.type("EXIT\n");
    EXPECT_EQ(pty.result(), 0) << c.shell << ": " << pty.output;
    EXPECT_TRUE(fileExists(home.path() + "/read-" + c.shell)) << c.shell;
    EXPECT_EQ(slurp(home.path() + "/" + c.startupFile), rc) << c.shell;
  }
  if (tried == 0) GTEST_SKIP() << "no bash, dash or zsh installed";
}

TEST(InteractiveShell, MissingOrUnsetShellFallsBackToBinSh) {
  for (const char* shell : {"/nonexistent/wrenfold-shell", ""}) {
    TempDir home;
    {
      std::ofstream out(home.path() + "/.shrc");
      out << "PS1='ready> '\n";
    }
    ShellOnPty pty({{"SHELL", shell}, {"HOME", home.path()}, {"ENV", home.path() + "/.shrc"}});
    ASSERT_TRUE(pty.waitFor("ready> ")) << shell << ": " << pty.output;
    pty.type("exit 4\n");
    EXPECT_EQ(pty.result(), 4) << shell;
  }
}

}  // namespace
}  // namespace wren

namespace wren {
namespace {

// Ctrl-C typed while a command runs ends the command, not the program that started it, and
// the terminal's foreground comes back to the program.
TEST(CommandInterpreter, CtrlCReachesTheChildAndNotTheProgram) {
  ShellOnPty pty({}, [](Host& host) {
    int result = runCommandLine(host, "echo started; sleep 30");
    const bool foreground = ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
    return result == 128 + SIGINT && foreground ? 0 : 1;
  });
  ASSERT_TRUE(pty.waitFor("started")) << pty.output;
  pty.drain(300);  // the user types it while the command runs, not as it starts
  pty.type("\x03");
  EXPECT_EQ(pty.result(), 0) << pty.output;
}

}  // namespace
}  // namespace wren
