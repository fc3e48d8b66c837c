#include "platform/line/line_lending.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/serial_line.h"
#include "platform/write_all.h"

namespace wren {

namespace {

constexpr std::size_t relayBlock = 64 * 1024;
// Without a descriptor that tells of the child's end, the relay looks for it this often.
constexpr int portLookMs = 5;
// A pseudo-terminal's writer is woken as its reader empties the line, which may be a moment
// before the room shows (the kernel moves the bytes on in a worker of its own), so such a
// wake-up can go astray. Bytes that wait for the child are therefore offered again after a
// millisecond, and while the child takes nothing the wait doubles up to a fiftieth of a
// second, so a program that does not read costs little.
constexpr int backlogFirstLookMs = 1;
constexpr int backlogLongestLookMs = 20;
// The longest the relay sleeps without looking at the port and the child. The port hands out
// a descriptor or a due time for everything it waits on; what has neither is a device's modem
// lines (the carrier), and a tenth of a second is soon enough for a lost call.
constexpr int longestSleepMs = 100;
// Bytes written to one side of a pseudo-terminal reach the other a moment later. A read of
// an emptied side waits for the kernel's move of what is on the way, so what the child wrote
// before it ended is read in full at once; after that the relay still listens this long for
// stragglers before it gives the port back.
constexpr int settleMs = 2;
// A remote that hangs up at the end of a transfer may do so before the child has read the
// last of it; the child's line is hung up only when it has had this long to finish.
constexpr auto carrierGrace = std::chrono::milliseconds(1000);

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Bytes on their way to the child. The pseudo-terminal takes a few kilobytes per write out of
// a backlog of up to a quarter megabyte, so what it took is skipped over, not moved up.
class Backlog {
 public:
  std::size_t size() const { return bytes_.size() - from_; }
  bool empty() const { return size() == 0; }
  // Takes what waits in the port.
  void takeFrom(SerialLine& port) {
    bytes_.erase(0, from_);
    from_ = 0;
    port.takeWaiting(bytes_);
  }
  std::string rest() const { return bytes_.substr(from_); }
  // Writes what the master side takes now; false when it took nothing.
  bool deliver(int master) {
    // The relay goes on with the other direction rather than wait for this one.
    const std::size_t took =
        writeAll(master, std::string_view(bytes_).substr(from_), {.stallMs = 0}).written;
    from_ += took;
    if (empty()) {
      bytes_.clear();
      from_ = 0;
    }
    return took > 0;
  }

 private:
  std::string bytes_;
  std::size_t from_ = 0;
};

// Everything readable from fd now, appended.
void readAvailable(int fd, std::string& out) {
  char buffer[relayBlock];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

// A line passes bytes as they are: no echo, no line editing, no translation, until the
// program sets it up the way it wants (and again after it, whatever it left).
void rawMode(int fd) {
  ::termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &raw);
}

// Whether the child has ended, with its status. A child stopped by Ctrl-Z has no shell of ours
// to be resumed from, so it is continued at once rather than left holding the line stopped.
bool childEnded(pid_t child, int& status, int flags = WNOHANG) {
  int got = 0;
  const pid_t r = ::waitpid(child, &got, flags | WUNTRACED);
  if (r == child && WIFSTOPPED(got)) {
    if (::kill(-child, SIGCONT) != 0) ::kill(child, SIGCONT);
    return false;
  }
  if (r == child) {
    status = got;
    return true;
  }
  // Not ours to wait for (already reaped, or never a child): nothing more will come of it.
  return r < 0 && errno == ECHILD;
}

bool waitEnd(pid_t child, int& status) { return childEnded(child, status, 0); }

}  // namespace

int childExitDescriptor(pid_t child) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#else
  (void)child;
  return -1;
#endif
}

LentLine::LentLine(SerialLine& port) : port_(port) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throwErrno("open", "a line for the outside program");
  char path[128];
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, path, sizeof path) != 0) {
    int saved = errno;
    closeIfOpen(master_);
    errno = saved;
    throwErrno("open", "a line for the outside program");
  }
  name_ = path;
  slave_ = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (slave_ < 0) {
    int saved = errno;
    closeIfOpen(master_);
    errno = saved;
    throwErrno("open", name_);
  }
  rawMode(slave_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

LentLine::~LentLine() {
  closeIfOpen(master_);
  closeIfOpen(slave_);
}

void LentLine::rethrowFailure() {
  if (!failure_) return;
  std::exception_ptr failure = failure_;
  failure_ = nullptr;
  std::rethrow_exception(failure);
}

void LentLine::hangUpChild() {
  closeIfOpen(master_);
}

void LentLine::drainChildOutput() {
  std::string out;
  readAvailable(master_, out);
  if (!out.empty()) port_.write(out);
}

int LentLine::relayUntilExit(pid_t child) {
  failure_ = nullptr;
  status_ = 0;
  const int exitFd = childExitDescriptor(child);
  const bool hadCarrier = port_.carrier();
  bool reaped = false;
  std::optional<std::chrono::steady_clock::time_point> carrierLost;
  Backlog toChild;
  int backlogLookMs = backlogFirstLookMs;
  char buffer[relayBlock];
  try {
    std::vector<pollfd> fds;
    while (master_ >= 0) {
      fds.assign({{master_, static_cast<short>(POLLIN | (toChild.empty() ? 0 : POLLOUT)), 0}});
      if (exitFd >= 0) fds.push_back({exitFd, POLLIN, 0});
      // While the child has not taken what waits for it, the port is not read, so it is not
      // waited on either.
      const double due = toChild.size() < relayBlock
                             ? port_.watch(fds)
                             : std::numeric_limits<double>::infinity();
      int timeoutMs = exitFd >= 0 ? longestSleepMs : portLookMs;
      // Bytes that wait for the child are offered again soon (see backlogFirstLookMs).
      if (!toChild.empty()) timeoutMs = std::min(timeoutMs, backlogLookMs);
      if (due < timeoutMs / 1000.0) timeoutMs = static_cast<int>(std::ceil(due * 1000));
      if (::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs) < 0 && errno != EINTR)
        throwErrno("wait for", name_);

      // The child's side takes a few kilobytes at a time: room it made is filled before
      // anything else, so it never waits on the network side.
      const bool waited = !toChild.empty();
      if (toChild.deliver(master_))
        backlogLookMs = backlogFirstLookMs;
      else if (waited)
        backlogLookMs = std::min(backlogLookMs * 2, backlogLongestLookMs);
      if (fds[0].revents & POLLIN) {
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) port_.write(std::string(buffer, static_cast<std::size_t>(n)));
      }
      bool quiet = true;
      if (toChild.size() < relayBlock) {
        const std::size_t before = toChild.size();
        toChild.takeFrom(port_);
        quiet = toChild.size() == before;
        toChild.deliver(master_);
      }

      // A call that ends goes quiet; while bytes come, it is up.
      if (hadCarrier && quiet && !port_.carrier()) {
        if (!carrierLost) carrierLost = std::chrono::steady_clock::now();
        if (toChild.empty() && std::chrono::steady_clock::now() - *carrierLost > carrierGrace) {
          hangUpChild();
          break;
        }
      }
      // With a descriptor for the child's end, it is asked only once that says so.
      if ((exitFd < 0 || fds[1].revents) && childEnded(child, status_)) {
        reaped = true;
        break;
      }
    }
  } catch (...) {
    failure_ = std::current_exception();
    hangUpChild();
  }
  if (exitFd >= 0) ::close(exitFd);
  while (!reaped) reaped = waitEnd(child, status_);

  // The child's last words and what it left unread reach their sides after a moment.
  if (master_ >= 0 && !failure_) {
    try {
      rawMode(slave_);
      std::string unread;
      for (;;) {
        drainChildOutput();
        readAvailable(slave_, unread);
        pollfd fds[2] = {{master_, POLLIN, 0}, {slave_, POLLIN, 0}};
        if (::poll(fds, 2, settleMs) <= 0) break;
      }
      unread += toChild.rest();
      if (!unread.empty()) port_.unread(unread);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  return status_;
}

}  // namespace wren
