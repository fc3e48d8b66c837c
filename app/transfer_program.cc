// QMXFER, DSZ and TCQB: one source, built once under each name. The program runs lrzsz with
// its input and output on the line the terminal lends (named by WRENFOLD_LINE) and its
// progress on the user's screen.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/line/line_lending.h"
#include "terminal/transfer_programs.h"

#ifndef WREN_TRANSFER_PROGRAM
#error "built once for each program name"
#endif

namespace {

const std::string programName = WREN_TRANSFER_PROGRAM;

void tell(const std::string& text) {
  const std::string line = "\r\n" + programName + ": " + text + "\r\n";
  if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
  }
}

// The terminal puts its screen back the moment the program ends, so a message worth reading
// waits for a key, where a user is there to press one.
void waitForKey() {
  if (!::isatty(STDIN_FILENO)) return;
  tell("Press a key to return to the terminal.");
  ::termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  ::termios oneKey = saved;
  oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &oneKey);
  char key;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

int fail(const std::string& text) {
  tell(text);
  waitForKey();
  return 2;
}

// Writes all of it to a descriptor that may take it in pieces; false when it takes no more,
// or when a signal interrupts a write once `stop` is set.
bool writeAll(int fd, const char* data, std::size_t size,
              const std::atomic<bool>* stop = nullptr) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR && !(stop && *stop)) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool childHasEnded(pid_t child) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

// Only there so that a signal ends the line reader's wait (a handler without SA_RESTART).
void interruptWait(int) {}

// Carries what the remote sends from the line to lrzsz. It sits in a read of the line of its
// own: a terminal device's poll asks the kernel to finish moving every byte on the way first,
// which at full speed costs more than the bytes themselves.
class LineReader {
 public:
  LineReader(int line, int program) : line_(line), program_(program) {
    struct sigaction action {};
    action.sa_handler = interruptWait;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
    thread_ = std::thread([this] { run(); });
  }
  // Stops the reader once lrzsz is done: it is woken from its read until it has seen that
  // (a signal may come just before it starts to wait, so it is sent again until it stops).
  ~LineReader() {
    stopping_ = true;
    while (!stopped_) {
      ::pthread_kill(thread_.native_handle(), SIGUSR1);
      std::unique_lock lock(mutex_);
      ended_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopped_.load(); });
    }
    thread_.join();
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

 private:
  void run() {
    std::vector<char> buffer(65536);
    while (!stopping_) {
      const ssize_t n = ::read(line_, buffer.data(), buffer.size());
      if (n > 0) {
        if (!writeAll(program_, buffer.data(), static_cast<std::size_t>(n), &stopping_)) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The line hung up (the call dropped): lrzsz hears nothing more and gives up.
      ::shutdown(program_, SHUT_WR);
      break;
    }
    std::lock_guard lock(mutex_);
    stopped_ = true;
    ended_.notify_all();
  }

  int line_;
  int program_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::thread thread_;
};

// Moves bytes between lrzsz's socket and the line until lrzsz closes its side, which it does
// by ending; all it wrote reaches the line.
void relay(int program, int line, pid_t child) {
  LineReader fromLine(line, program);
  char buffer[65536];
  bool lineOpen = true;
  bool ended = false;
  // The child's end is waited on with the rest where the kernel allows; otherwise it is asked
  // after every wake-up.
  const int exitFd = wren::childExitDescriptor(child);
  for (;;) {
    pollfd fds[2] = {{program, POLLIN, 0},
                     {exitFd, static_cast<short>(exitFd >= 0 && !ended ? POLLIN : 0), 0}};
    if (::poll(fds, exitFd >= 0 ? 2 : 1, ended ? 0 : 1000) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(program, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
      // A line that hung up takes nothing more; lrzsz is left to see that and end.
      if (n > 0 && lineOpen) lineOpen = writeAll(line, buffer, static_cast<std::size_t>(n));
    }
    // A program that ended while something of its own still holds the socket open. It may
    // have written its last bytes (the end of the protocol, which the remote waits for) after
    // this poll looked, so the socket is looked at once more and emptied before giving up on it.
    if (fds[0].revents != 0) continue;
    if (ended) break;
    if (exitFd < 0 || fds[1].revents != 0) ended = childHasEnded(child);
  }
  if (exitFd >= 0) ::close(exitFd);
}

std::string describe(const std::string& program, int status) {
  if (WIFSIGNALED(status))
    return program + " was stopped by signal " + std::to_string(WTERMSIG(status));
  return program + " ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const wren::TransferPlan plan = wren::planTransfer(programName, arguments);
  if (!plan.refusal.empty()) return fail(plan.refusal);
  if (!plan.notice.empty()) tell(plan.notice);

  const char* line = std::getenv(wren::lentLineVariable);
  if (!line || !*line)
    return fail("no line to transfer on: run it from the terminal during a call");
  const int fd = ::open(line, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return fail(std::string("cannot open the line ") + line + ": " + std::strerror(errno));

  std::vector<char*> lrzsz;
  for (const std::string& word : plan.lrzsz) lrzsz.push_back(const_cast<char*>(word.c_str()));
  lrzsz.push_back(nullptr);

  // lrzsz talks over a socket pair that this program relays to the line. On a terminal device
  // lrzsz would empty the device's queues when it ends, and with them its own last bytes (the
  // end of the protocol) and whatever the remote sent after; on a socket that does nothing.
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return fail(std::string("cannot start lrzsz: ") + std::strerror(errno));

  // As system() does: the user's Ctrl-C is for lrzsz, which cancels the transfer with the
  // remote side; this program stays to say what became of it.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const pid_t child = ::fork();
  if (child < 0) return fail(std::string("cannot start lrzsz: ") + std::strerror(errno));
  if (child == 0) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    ::dup2(pair[1], STDIN_FILENO);
    ::dup2(pair[1], STDOUT_FILENO);
    ::execvp(lrzsz[0], lrzsz.data());
    const int saved = errno;
    tell("cannot run " + plan.lrzsz[0] + (saved == ENOENT ? ": lrzsz is not installed" : "") +
         " (" + std::strerror(saved) + ")");
    ::_exit(127);
  }
  ::close(pair[1]);
  try {
    relay(pair[0], fd, child);
  } catch (const std::exception& failure) {
    // No thread for the line: lrzsz would only wait out its time-outs on a silent line.
    ::kill(child, SIGTERM);
    tell(std::string("cannot relay the line: ") + failure.what());
  }
  ::close(pair[0]);
  ::close(fd);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    waitForKey();
    return 1;
  }
  tell("the transfer did not complete: " + describe(plan.lrzsz[0], status));
  waitForKey();
  return 1;
}
