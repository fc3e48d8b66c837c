#include "platform/printer/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/error.h"
#include "platform/printer/sigpipe_block.h"
#include "platform/write_all.h"

extern char** environ;

namespace wren {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long an exiting command is left alone between looks.
constexpr int retryPauseMs = 10;

int millisecondsSince(SteadyClock::time_point start) {
  auto elapsed = SteadyClock::now() - start;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The first line of what a command wrote on its error output, for the error's text.
std::string firstLine(int fd) {
  char text[240];
  ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n <= 0) return {};
  std::string line(text, static_cast<std::size_t>(n));
  std::size_t end = line.find('\n');
  return end == std::string::npos ? line : line.substr(0, end);
}

// One job handed to a print command: its input is the job, and its exit status, with whether
// it read it all in time, decides whether the job printed.
class CommandJob {
 public:
  CommandJob(const std::vector<std::string>& argv, const std::string& shown, int timeLimitMs)
      : argv_(argv), shown_(shown), timeLimitMs_(timeLimitMs) {}
  ~CommandJob() {
    closeFd(writeEnd_);
    closeFd(errors_);
  }
  CommandJob(const CommandJob&) = delete;
  CommandJob& operator=(const CommandJob&) = delete;

  void run(const std::string& bytes) {
    start(-1);
    SigpipeBlock sigpipe;
    const WriteResult wrote = writeAll(writeEnd_, bytes, {.stallMs = timeLimitMs_});
    const char* timedOut = wrote.error == ETIMEDOUT ? "took no bytes" : nullptr;
    const bool stoppedReading = wrote.error == EPIPE;
    std::string writeError;
    if (!wrote.complete() && !timedOut && !stoppedReading)
      writeError = wrote.wroteNothing ? "nothing written" : std::strerror(wrote.error);
    closeFd(writeEnd_);
    int status = 0;
    if (timedOut) {
      kill();
    } else if (!waitForExit(status)) {
      timedOut = "did not finish";
    }
    if (timedOut) fail(err::deviceTimeout, timedOut);
    if (!writeError.empty()) fail(err::deviceFault, "writing: " + writeError);
    if (stoppedReading) fail(err::deviceFault, "stopped reading its input");
    judge(status);
  }

  void runOnFile(int inputFd) {
    if (::lseek(inputFd, 0, SEEK_SET) < 0) fail(err::deviceFault, std::strerror(errno));
    start(inputFd);
    int status = 0;
    if (!waitForExit(status)) fail(err::deviceTimeout, "did not finish");
    judge(status);
  }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  [[noreturn]] void fail(int number, const std::string& why) {
    std::string said = errors_ >= 0 ? firstLine(errors_) : std::string();
    throw PlatformError(number, "printer " + shown_ + ": " + why +
                                    (said.empty() ? "" : " (" + said + ")"));
  }

  void judge(int status) {
    if (WIFSIGNALED(status))
      fail(err::deviceFault, "killed by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0)
      fail(err::deviceFault, "exit status " + std::to_string(WEXITSTATUS(status)));
  }

  // Starts the command in a process group of its own, so a time-out can end whatever it
  // started. Its output is dropped, since the program's screen is no place for a spooler's
  // chatter; its error output is kept for the error's text. Input from the file given, else
  // from a pipe the job's bytes are written to.
  void start(int inputFd) {
    int ends[2] = {-1, -1};
    if (inputFd < 0) {
      if (::pipe2(ends, O_CLOEXEC) != 0) fail(err::deviceFault, std::strerror(errno));
      writeEnd_ = ends[1];
    }
    errors_ = ::memfd_create("printer-errors", MFD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputFd >= 0 ? inputFd : ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errors_ >= 0)
      posix_spawn_file_actions_adddup2(&actions, errors_, STDERR_FILENO);
    else
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    // The card file and the serial line are no business of the print command.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK |
                                                             POSIX_SPAWN_SETSIGDEF |
                                                             POSIX_SPAWN_SETPGROUP));

    std::vector<std::string> words = argv_;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int spawned = ::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (ends[0] >= 0) ::close(ends[0]);
    if (spawned != 0)
      fail(err::deviceFault, std::string("cannot start: ") + std::strerror(spawned));
    if (writeEnd_ >= 0) ::fcntl(writeEnd_, F_SETFL, ::fcntl(writeEnd_, F_GETFL) | O_NONBLOCK);
  }

  // Waits, within the time limit, for the command to end; false (and it is killed) when not.
  bool waitForExit(int& status) {
    auto since = SteadyClock::now();
    for (;;) {
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) return true;
      if (r < 0 && errno != EINTR) {
        status = 0;  // someone else took the child; nothing is known against it
        return true;
      }
      if (millisecondsSince(since) >= timeLimitMs_) {
        kill();
        return false;
      }
      ::poll(nullptr, 0, retryPauseMs);
    }
  }

  void kill() {
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  std::vector<std::string> argv_;
  std::string shown_;
  int timeLimitMs_;
  pid_t pid_ = -1;
  int writeEnd_ = -1;
  int errors_ = -1;
};

}  // namespace

void runPrintCommand(const std::vector<std::string>& argv, const std::string& shown,
                     const std::string& bytes, int timeLimitMs) {
  CommandJob(argv, shown, timeLimitMs).run(bytes);
}

void runPrintCommandOnFile(const std::vector<std::string>& argv, const std::string& shown,
                           int inputFd, int timeLimitMs) {
  CommandJob(argv, shown, timeLimitMs).runOnFile(inputFd);
}

}  // namespace wren
