#include "platform/printer/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/error.h"

extern char** environ;

namespace wren {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a busy device or an exiting command is left alone between looks.
constexpr int retryPauseMs = 10;

int millisecondsSince(SteadyClock::time_point start) {
  auto elapsed = SteadyClock::now() - start;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void sleepMs(int milliseconds) { ::poll(nullptr, 0, milliseconds); }

[[noreturn]] void fail(int number, const std::string& target, const std::string& why) {
  throw PlatformError(number, "printer " + target + ": " + why);
}

// A reader that went away makes a write fail with EPIPE instead of ending the program. The
// signal is blocked for this thread only, and one raised meanwhile is taken before the old
// mask comes back, so nothing else of the program notices.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    ours_ = !sigismember(&previous_, SIGPIPE) && !sigismember(&pending, SIGPIPE);
  }
  ~SigpipeBlock() {
    if (ours_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE)) {
        timespec zero{};
        sigtimedwait(&pipeOnly_, nullptr, &zero);
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipeOnly_;
  sigset_t previous_;
  bool ours_ = false;
};

// The printer status of a device, or -1 when it reports none (it is no printer port).
int readStatus(int fd) {
  int status = 0;
  return ::ioctl(fd, LPGETSTATUS, &status) == 0 ? status : -1;
}

bool isDevicePath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
  // A printer that is not plugged in has no device node yet; that is no file to create.
  return path.rfind("/dev/", 0) == 0;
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

// One job handed to a print command: its input is the job's bytes, and its exit status, with
// whether it read them all in time, decides whether the job printed.
class CommandJob {
 public:
  CommandJob(const std::string& command, int timeLimitMs)
      : command_(command), timeLimitMs_(timeLimitMs) {}
  ~CommandJob() {
    closeFd(writeEnd_);
    closeFd(errors_);
  }
  CommandJob(const CommandJob&) = delete;
  CommandJob& operator=(const CommandJob&) = delete;

  // Runs the command with the bytes on its input and throws when it did not take them all.
  void run(const std::string& bytes) {
    start();
    SigpipeBlock sigpipe;
    bool stoppedReading = false;
    const char* timedOut = nullptr;
    std::string writeError;
    std::size_t done = 0;
    auto lastProgress = SteadyClock::now();
    while (done < bytes.size()) {
      ssize_t n = ::write(writeEnd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        lastProgress = SteadyClock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        int left = timeLimitMs_ - millisecondsSince(lastProgress);
        if (left <= 0) {
          timedOut = "took no bytes";
          break;
        }
        pollfd p{writeEnd_, POLLOUT, 0};
        ::poll(&p, 1, left);
        continue;
      }
      if (n < 0 && errno == EPIPE) {
        stoppedReading = true;
        break;
      }
      writeError = n < 0 ? std::strerror(errno) : "nothing written";
      break;
    }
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
    if (WIFSIGNALED(status))
      fail(err::deviceFault, "killed by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0)
      fail(err::deviceFault, "exit status " + std::to_string(WEXITSTATUS(status)));
  }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  [[noreturn]] void fail(int number, const std::string& why) {
    std::string said = errors_ >= 0 ? firstLine(errors_) : std::string();
    wren::fail(number, "|" + command_, why + (said.empty() ? "" : " (" + said + ")"));
  }

  // Starts /bin/sh in a process group of its own, so a time-out can end whatever it started.
  // Its output is dropped, since the program's screen is no place for a spooler's chatter;
  // its error output is kept for the error's text.
  void start() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) fail(err::deviceFault, std::strerror(errno));
    writeEnd_ = ends[1];
    errors_ = ::memfd_create("printer-errors", MFD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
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

    std::string shell = "sh", dashC = "-c", line = command_;
    char* argv[] = {shell.data(), dashC.data(), line.data(), nullptr};
    int spawned = ::posix_spawn(&pid_, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (spawned != 0)
      fail(err::deviceFault, std::string("cannot start: ") + std::strerror(spawned));
    ::fcntl(writeEnd_, F_SETFL, ::fcntl(writeEnd_, F_GETFL) | O_NONBLOCK);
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
      sleepMs(retryPauseMs);
    }
  }

  void kill() {
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  std::string command_;
  int timeLimitMs_;
  pid_t pid_ = -1;
  int writeEnd_ = -1;
  int errors_ = -1;
};

}  // namespace

// The bits are those of the parallel port's status register, which the USB printer class
// reports the same way.
int errorFromPrinterStatus(int status) {
  if (status & LP_POUTPA) return err::outOfPaper;
  if (!(status & LP_PSELECD)) return err::deviceTimeout;  // off line: it would never answer
  if (!(status & LP_PERRORP)) return err::deviceFault;
  return 0;
}

Printer::~Printer() { reset(); }

std::string Printer::target() const {
  if (!target_.empty()) return target_;
  const char* named = std::getenv("WRENFOLD_PRINTER");
  return named && *named ? named : defaultTarget;
}

void Printer::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  kind_ = Kind::idle;
  collected_.clear();
}

void Printer::begin() {
  if (kind_ != Kind::idle) return;
  jobTarget_ = target();
  if (jobTarget_[0] == '|') {
    if (jobTarget_.find_first_not_of(' ', 1) == std::string::npos)
      fail(err::deviceFault, jobTarget_, "no command");
    kind_ = Kind::command;
    return;
  }
  if (isDevicePath(jobTarget_)) {
    // Not blocking: a printer that is busy or off line must not hang the program.
    fd_ = ::open(jobTarget_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) failDevice(errno, "open");
    kind_ = Kind::device;
    return;
  }
  fd_ = ::open(jobTarget_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    int saved = errno;
    // Creating a file only fails with "no such file" when its directory is missing.
    fail(saved == ENOENT ? err::pathNotFound : errorNumberFromErrno(saved), jobTarget_,
         std::string("open: ") + std::strerror(saved));
  }
  kind_ = Kind::file;
}

void Printer::write(const std::string& bytes) {
  begin();
  switch (kind_) {
    case Kind::command:
      collected_ += bytes;
      break;
    case Kind::device:
      writeDevice(bytes);
      break;
    case Kind::file:
      writeFile(bytes);
      break;
    case Kind::idle:
      break;
  }
}

void Printer::flush() {
  Kind kind = kind_;
  std::string bytes = std::move(collected_);
  int fd = fd_;
  fd_ = -1;
  reset();
  if (kind == Kind::command) {
    CommandJob(jobTarget_.substr(1), timeLimitMs_).run(bytes);
    return;
  }
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR && kind == Kind::file) {
    int saved = errno;
    fail(errorNumberFromErrno(saved), jobTarget_, std::string("close: ") + std::strerror(saved));
  }
}

void Printer::writeFile(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    int saved = n < 0 ? errno : ENOSPC;
    reset();
    fail(errorNumberFromErrno(saved), jobTarget_, std::string("write: ") + std::strerror(saved));
  }
}

void Printer::checkDeviceStatus() {
  int status = readStatus(fd_);
  if (status < 0) return;
  if (int number = errorFromPrinterStatus(status)) {
    reset();
    fail(number, jobTarget_, "status " + std::to_string(status));
  }
}

void Printer::writeDevice(const std::string& bytes) {
  SigpipeBlock sigpipe;
  std::size_t done = 0;
  auto lastProgress = SteadyClock::now();
  while (done < bytes.size()) {
    checkDeviceStatus();
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      lastProgress = SteadyClock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The printer drivers do not all wake a poller when they can take more; look again soon.
      if (millisecondsSince(lastProgress) >= timeLimitMs_) failDevice(ETIMEDOUT, "write");
      sleepMs(retryPauseMs);
      continue;
    }
    failDevice(n < 0 ? errno : EIO, "write");
  }
}

void Printer::failDevice(int errnoValue, const char* operation) {
  int number = 0;
  switch (errnoValue) {
    case ENOSPC:  // the printer drivers' paper out
      number = err::outOfPaper;
      break;
    case EIO: {  // off line or a fault: the status tells which
      int status = fd_ >= 0 ? readStatus(fd_) : -1;
      number = status >= 0 ? errorFromPrinterStatus(status) : 0;
      if (number == 0) number = err::deviceFault;
      break;
    }
    case ETIMEDOUT:
    case EAGAIN:
      number = err::deviceTimeout;
      break;
    case EPIPE:  // the reader of a FIFO went away
      number = err::deviceFault;
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EBUSY:
      number = err::deviceUnavailable;
      break;
    default:
      number = errorNumberFromErrno(errnoValue);
  }
  reset();
  fail(number, jobTarget_, std::string(operation) + ": " + std::strerror(errnoValue));
}

}  // namespace wren
