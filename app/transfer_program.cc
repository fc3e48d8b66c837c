// QMXFER, DSZ and TCQB: one source, built once under each name. The program runs lrzsz with
// its input and output on the line the terminal lends (named by WRENFOLD_LINE) and draws the
// progress on the user's screen itself, from lrzsz's messages, which never reach the screen
// as they stand.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "platform/line/line_lending.h"
#include "platform/write_all.h"
#include "terminal/transfer_programs.h"
#include "terminal/transfer_progress.h"

#ifndef WREN_TRANSFER_PROGRAM
#error "built once for each program name"
#endif

namespace {

const std::string programName = WREN_TRANSFER_PROGRAM;

// Everything said on the user's screen goes out as glyphs: a file name in it may be anyone's.
void tell(const std::string& text) {
  const std::string line = "\r\n" + programName + ": " + wren::glyphText(text) + "\r\n";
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
  return wren::writeAll(fd, std::string_view(data, size), {.stop = stop}).complete();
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

  // Bytes carried from the line to lrzsz so far.
  std::int64_t carried() const { return carried_.load(std::memory_order_relaxed); }

 private:
  void run() {
    std::vector<char> buffer(65536);
    while (!stopping_) {
      const ssize_t n = ::read(line_, buffer.data(), buffer.size());
      if (n > 0) {
        if (!writeAll(program_, buffer.data(), static_cast<std::size_t>(n), &stopping_)) break;
        carried_.fetch_add(n, std::memory_order_relaxed);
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
  std::atomic<std::int64_t> carried_{0};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::thread thread_;
};

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The progress screen, drawn from lrzsz's messages and the line's count of bytes, at most a
// few times a second.
class ProgressScreen {
 public:
  ProgressScreen(const std::string& title, int messages, bool receiving)
      : progress_(title), messages_(messages), receiving_(receiving) {
    const std::string start = wren::progressScreenStart();
    writeAll(STDERR_FILENO, start.data(), start.size());
  }
  ~ProgressScreen() {
    const std::string end = wren::progressScreenEnd();
    writeAll(STDERR_FILENO, end.data(), end.size());
  }
  ProgressScreen(const ProgressScreen&) = delete;
  ProgressScreen& operator=(const ProgressScreen&) = delete;
  wren::TransferProgress& progress() { return progress_; }
  int messages() const { return messages_; }

  // Reads what lrzsz said; false once it says no more.
  bool readMessages() {
    char buffer[4096];
    const ssize_t n = ::read(messages_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    progress_.take(std::string_view(buffer, static_cast<std::size_t>(n)), secondsNow());
    return true;
  }
  void count(std::int64_t fromLine, std::int64_t toLine) {
    progress_.carried(receiving_ ? fromLine : toLine);
    // A receiver that fills the disk may remove its cut file before it ends (rz does), and
    // the room comes back: the disk is watched while the transfer runs.
    diskFilled();
  }
  // Whether the disk the files arrive on (this program's directory) ran out of room.
  bool diskFilled() {
    if (receiving_ && !diskFilled_) diskFilled_ = wren::noRoomLeft(".");
    return diskFilled_;
  }
  void draw(bool now = false) {
    const double at = secondsNow();
    if (!now && at - drawn_ < 0.2) return;
    drawn_ = at;
    const std::string screen = progress_.screen(at);
    writeAll(STDERR_FILENO, screen.data(), screen.size());
  }

 private:
  wren::TransferProgress progress_;
  int messages_;
  bool receiving_;
  bool diskFilled_ = false;
  double drawn_ = 0;
};

// Moves bytes between lrzsz's socket and the line until lrzsz closes its side, which it does
// by ending; all it wrote reaches the line.
void relay(int program, int line, pid_t child, ProgressScreen& screen) {
  LineReader fromLine(line, program);
  char buffer[65536];
  bool lineOpen = true;
  bool ended = false;
  bool talking = true;
  std::int64_t toLine = 0;
  // The child's end is waited on with the rest where the kernel allows; otherwise it is asked
  // after every wake-up.
  const int exitFd = wren::childExitDescriptor(child);
  for (;;) {
    pollfd fds[3] = {{program, POLLIN, 0},
                     {exitFd, static_cast<short>(exitFd >= 0 && !ended ? POLLIN : 0), 0},
                     {talking ? screen.messages() : -1, POLLIN, 0}};
    // Woken now and then while lrzsz is silent, so the rate and time left stay current.
    if (::poll(fds, 3, ended ? 0 : 250) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents != 0) talking = screen.readMessages();
    screen.count(fromLine.carried(), toLine);
    screen.draw();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(program, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
      // A line that hung up takes nothing more; lrzsz is left to see that and end.
      if (n > 0 && lineOpen) lineOpen = writeAll(line, buffer, static_cast<std::size_t>(n));
      if (n > 0) toLine += n;
    }
    // A program that ended while something of its own still holds the socket open. It may
    // have written its last bytes (the end of the protocol, which the remote waits for) after
    // this poll looked, so the socket is looked at once more and emptied before giving up on it.
    if (fds[0].revents != 0) continue;
    if (ended) break;
    if (exitFd < 0 || fds[1].revents != 0) ended = childHasEnded(child);
  }
  if (exitFd >= 0) ::close(exitFd);
  screen.count(fromLine.carried(), toLine);
}

// The rest of what lrzsz said, once it has ended (and so closed its side).
void readLastMessages(ProgressScreen& screen) {
  for (;;) {
    pollfd fd{screen.messages(), POLLIN, 0};
    if (::poll(&fd, 1, 100) <= 0 || !screen.readMessages()) return;
  }
}

// lrzsz tells the names of the files and, sending, its counts at its usual verbosity; a
// receiver says its names only when asked for more, and rz its counts too.
void askForMessages(std::vector<std::string>& words) {
  const std::string program = words[0];
  if (program == "rz") words.insert(words.begin() + 1, "-vvv");
  if (program == "rb" || program == "rx") words.insert(words.begin() + 1, "-vv");
}

// What the screen's first row calls the transfer.
std::string transferName(const std::vector<std::string>& words) {
  const std::string& program = words[0];
  const bool oneK = words.size() > 1 && words[1] == "-k";
  if (program == "rz") return "ZMODEM receive";
  if (program == "sz") return "ZMODEM send";
  if (program == "rb") return "YMODEM receive";
  if (program == "sb") return oneK ? "YMODEM batch send" : "YMODEM send";
  if (program == "rx") return "XMODEM receive";
  if (program == "sx") return oneK ? "1K XMODEM send" : "XMODEM send";
  return program;
}

bool receiving(const std::string& program) {
  return program == "rz" || program == "rb" || program == "rx";
}

// The sizes of the files to be sent, under the names lrzsz gives them (the last part).
void expectSizes(wren::TransferProgress& progress, const std::vector<std::string>& words) {
  bool files = false;
  for (const std::string& word : words) {
    if (!files) {
      files = word == "--";
      continue;
    }
    struct stat st {};
    if (::stat(word.c_str(), &st) != 0) continue;
    progress.expect(word, st.st_size);
    progress.expect(word.substr(word.rfind('/') + 1), st.st_size);
  }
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

  const char* line = std::getenv(wren::lentLineVariable);
  if (!line || !*line)
    return fail("no line to transfer on: run it from the terminal during a call");
  const int fd = ::open(line, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return fail(std::string("cannot open the line ") + line + ": " + std::strerror(errno));

  std::vector<std::string> words = plan.lrzsz;
  askForMessages(words);
  std::vector<char*> lrzsz;
  for (const std::string& word : words) lrzsz.push_back(const_cast<char*>(word.c_str()));
  lrzsz.push_back(nullptr);

  // lrzsz talks over a socket pair that this program relays to the line. On a terminal device
  // lrzsz would empty the device's queues when it ends, and with them its own last bytes (the
  // end of the protocol) and whatever the remote sent after; on a socket that does nothing.
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return fail(std::string("cannot start lrzsz: ") + std::strerror(errno));
  // lrzsz's messages come here, to be read; the screen is ours to draw.
  int said[2];
  if (::pipe2(said, O_CLOEXEC) != 0)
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
    ::dup2(said[1], STDERR_FILENO);
    ::execvp(lrzsz[0], lrzsz.data());
    const int saved = errno;
    tell("cannot run " + plan.lrzsz[0] + (saved == ENOENT ? ": lrzsz is not installed" : "") +
         " (" + std::strerror(saved) + ")");
    ::_exit(127);
  }
  ::close(pair[1]);
  ::close(said[1]);
  ProgressScreen screen(programName + ": " + transferName(plan.lrzsz) +
                            (plan.notice.empty() ? "" : "   " + plan.notice),
                        said[0], receiving(plan.lrzsz[0]));
  expectSizes(screen.progress(), plan.lrzsz);
  std::string relayFailure;
  try {
    relay(pair[0], fd, child, screen);
  } catch (const std::exception& failure) {
    // No thread for the line: lrzsz would only wait out its time-outs on a silent line.
    ::kill(child, SIGTERM);
    relayFailure = failure.what();
  }
  ::close(pair[0]);
  ::close(fd);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  readLastMessages(screen);
  ::close(said[0]);
  screen.draw(true);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  // A receiver runs in the directory the files arrive in; when that disk is full, that is the
  // failure, whatever lrzsz made of it (it may crash on it).
  const bool diskFull = screen.diskFilled();
  if (diskFull) tell("DISK FULL: no room is left for the files being received.");
  // What lrzsz said about its failure, as glyphs like the rest: after a full disk, only the
  // detail of it.
  const std::string messages = std::string("\r\n") + (diskFull ? "In detail:\r\n" : "") +
                               screen.progress().messages();
  writeAll(STDERR_FILENO, messages.data(), messages.size());
  if (!relayFailure.empty()) tell("cannot relay the line: " + relayFailure);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    waitForKey();
    return 1;
  }
  tell("the transfer did not complete: " + describe(plan.lrzsz[0], status));
  waitForKey();
  return diskFull ? wren::diskFullStatus : 1;
}
