/*
 * Decides whether a print job can go out with no printer named, taking the cheap checks first. The
 * PATH and the environment are looked at in-process; only when they leave the question open is
 * lpstat started, its output read through a pipe under a deadline, and the answer searched for a
 * default destination. Failure to run it or to hear its end in time counts as no queue.
 */
#include "platform/printer/default_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace wren {

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether a program of this name can be run from the PATH.
bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = rest.find(':');
    std::string directory(rest.substr(0, colon));
    // An empty entry means the current directory: "/usr/bin::/bin" is searched as /usr/bin, ".",
    // /bin.
    if (directory.empty()) directory = ".";
    if (::access((directory + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// What `lpstat -d` prints, in the C locale so that its words can be read; empty when it cannot
// be run or does not finish in time.
std::string askPrintServer(int timeLimitMs) {
  int ends[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its standard
  // output stays open.
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    if (entry.substr(0, 7) != "LC_ALL=" && entry.substr(0, 9) != "LANGUAGE=") env.emplace_back(entry);
  }
  env.emplace_back("LC_ALL=C");
  std::vector<char*> envp;
  // These pointers reach into the strings of env, which must not change from here until the spawn.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = "lpstat", option = "-d";
  char* argv[] = {program.data(), option.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "lpstat", &actions, nullptr, argv, envp.data());
  // The parent's write end has to be closed as well, or the read below would never see the end of
  // the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return {};
  }
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
  bool finished = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ends[0], POLLIN, 0};
    // A timeout or an interrupted wait goes back to the deadline check, so signals cannot stretch
    // the limit.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n < 0) continue;
    if (n == 0) {
      finished = true;
      break;
    }
    // Output beyond the bound is still read, then dropped, so the child does not stall on a full
    // pipe.
    if (out.size() < 4096) out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  if (!finished) ::kill(pid, SIGKILL);
  int status = 0;
  // The child is reaped even after a kill, or it would remain as a zombie.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return finished ? out : std::string();
}

}  // namespace

bool defaultPrintQueueExists(int timeLimitMs) {
  if (!onPath("lp")) return false;
  if (isSet("LPDEST") || isSet("PRINTER")) return true;
  // "system default destination: NAME", or "no system default destination".
  const std::string answer = askPrintServer(timeLimitMs);
  const std::string_view told = "system default destination:";
  const std::size_t at = answer.find(told);
  // The phrase counts only at the start of a line, not in the middle of other text.
  if (at == std::string::npos || (at > 0 && answer[at - 1] != '\n')) return false;
  // For "system default destination: lp0" the search starts at offset 27 and stops at the "l" at
  // 28; a newline or the end there means no name was given.
  const std::size_t name = answer.find_first_not_of(" \t", at + told.size());
  return name != std::string::npos && answer[name] != '\n';
}

}  // namespace wren
