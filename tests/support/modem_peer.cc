/*
 * Plays the modem on the far end of a pty and points the program's port at it through an
 * environment variable. Bytes the program writes are drained from the master side, gathered into
 * command lines and answered from a table of prefixes, until a CONNECT result turns everything
 * after it into plain data. Nothing runs by itself: the modem acts only when a test or a key fetch
 * calls answer() or answerAll(). Both ends stay open here, so the peer can also look at the
 * program's side to learn what has arrived.
 */
#include "support/modem_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/line/port_description.h"
#include "platform/serial_line.h"
#include "support/deadline.h"

namespace wren::test {

void openCom1(SerialLine& port, int bitsPerSecond) {
  port.open(parsePortDescription("COM1:" + std::to_string(bitsPerSecond) + ",N,8,1,CS5000,CD,DS"));
}

namespace {

// Opens a pty whose far side starts raw, so nothing is echoed back before the program sets
// the line up; returns the far side's path.
std::string openPty(int& master, int& slave) {
  // The master is made non-blocking so that read() can drain it until nothing is left, and
  // close-on-exec keeps child processes from holding the line open after hangUp().
  char name[256];
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  ::termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  return name;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  // The old value is copied because setenv() may invalidate the pointer from getenv(); had_ tells
  // a variable that was unset from one set to an empty text.
  if (const char* old = std::getenv(name_.c_str())) {
    had_ = true;
    previous_ = old;
  }
  if (value)
    ::setenv(name_.c_str(), value, 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    ::setenv(name_.c_str(), previous_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

// The descriptors are declared before the path, so their -1 defaults are in place before openPty()
// fills them and cannot overwrite them afterwards.
ModemPeer::ModemPeer(int port)
    : path_(openPty(master_, slave_)),
      env_("WRENFOLD_COM" + std::to_string(port), path_.c_str()) {}

ModemPeer::~ModemPeer() {
  hangUp();
}

std::string ModemPeer::read(std::size_t count, double timeoutSeconds) {
  std::string out;
  if (master_ < 0) return out;
  const auto deadline =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                               std::chrono::duration<double>(timeoutSeconds));
  for (;;) {
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The count is checked only once the line is drained, so more than `count` bytes may come
    // back, and a count of 0 returns without waiting.
    if (out.size() >= count) return out;
    int left = millisecondsUntil(deadline);
    if (left == 0) return out;
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, left);
  }
}

void ModemPeer::send(const std::string& bytes) {
  if (master_ < 0) throw std::runtime_error("modem peer: send after hang-up");
  // One deadline covers the whole text, however many partial writes it takes, so a program that
  // stops reading makes the test fail instead of hang.
  const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) throw std::runtime_error("modem peer: write failed");
    pollfd p{master_, POLLOUT, 0};
    int left = millisecondsUntil(deadline);
    if (left == 0 || ::poll(&p, 1, left) == 0)
      throw std::runtime_error("modem peer: the program's side takes no more bytes");
  }
}

void ModemPeer::deliver(const std::string& bytes) {
  const auto waiting = [this] {
    int n = 0;
    return ::ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
  };
  // Counted before sending, since afterwards the new bytes could already be among those waiting.
  const int before = waiting();
  send(bytes);
  if (before < 0) return;
  // The line holds a few kilobytes; more than that waits in the pty for the program to read.
  constexpr int lineHolds = 4095;
  // With 4000 bytes waiting and 200 sent, the sum of 4200 is cut to 4095, a count the line can
  // reach; waiting for 4200 would last until the deadline.
  const int wanted = std::min(before + static_cast<int>(bytes.size()), lineHolds);
  const auto deadline = after(30);
  while (waiting() >= 0 && waiting() < wanted && SteadyClock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string ModemPeer::readAllSent() {
  if (master_ < 0) return {};
  // Never blocks on a line that is full: what part of the marker went in is waited for.
  static const std::string marker = "#modem-peer-drained#";
  const int flags = ::fcntl(slave_, F_GETFL);
  ::fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  // Written through the peer's own descriptor for the program's side, the marker queues behind all
  // the program wrote before.
  const ssize_t wrote = ::write(slave_, marker.data(), marker.size());
  ::fcntl(slave_, F_SETFL, flags);
  if (wrote <= 0) return read();
  // A nearly full line may take only the first part of the marker, so the loop looks for just that
  // part at the end.
  const std::string written = marker.substr(0, static_cast<std::size_t>(wrote));
  std::string out;
  const auto deadline = after(30);
  // The size test comes first because the subtraction after it would wrap around while fewer bytes
  // than the marker have come.
  while (out.size() < written.size() ||
         out.compare(out.size() - written.size(), written.size(), written) != 0) {
    const double left = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
    if (left <= 0) return out;
    out += read(1, left);
  }
  out.resize(out.size() - written.size());
  return out;
}

void ModemPeer::hangUp() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  // The -1 lets the destructor call this again after a test's own hang-up without closing a
  // descriptor number that has since been reused.
  master_ = slave_ = -1;
}

::termios ModemPeer::lineSettings() const {
  ::termios t{};
  if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0)
    throw std::runtime_error("modem peer: no line settings after hang-up");
  return t;
}

void ScriptedModem::reply(const std::string& prefix, const std::string& result) {
  replies_[upper(prefix)] = result;
}

std::string ScriptedModem::resultFor(const std::string& command) const {
  const std::string key = upper(command);
  std::string best = "OK";
  std::size_t bestLength = 0;
  for (const auto& [prefix, result] : replies_) {
    // Prefixes are stored in upper case, like the key. With replies for "ATD" and "ATDT",
    // "atdt555" takes the one for "ATDT"; with no match the answer stays "OK".
    if (key.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= bestLength) {
      best = result;
      bestLength = prefix.size();
    }
  }
  return best;
}

void ScriptedModem::answer() {
  if (!connected() || deaf_) return;
  // The held result goes out before new bytes are handled, which puts it one answer() after its
  // echo. A held CONNECT gets out this way too, although handle() does nothing but record once on
  // line.
  if (!queued_.empty()) {
    deliver(queued_);
    queued_.clear();
  }
  handle(read());
}

void ScriptedModem::answerAll() {
  if (!connected() || deaf_) return;
  if (!queued_.empty()) {
    deliver(queued_);
    queued_.clear();
  }
  handle(readAllSent());
}

void ScriptedModem::handle(const std::string& arrived) {
  if (arrived.empty()) return;
  received_ += arrived;
  if (online_) return;
  if (echo_ && !sameWrite_) deliver(arrived);

  std::string results;
  for (char c : arrived) {
    // Once a command in this batch connects, the bytes behind it are data and must not be taken
    // for commands.
    if (online_) break;
    if (c == '\n') continue;
    if (c != '\r') {
      // line_ outlives the call, so a command split over two reads is put together before its
      // carriage return is acted on.
      line_ += c;
      continue;
    }
    if (line_.size() >= 2 && upper(line_.substr(0, 2)) == "AT") {
      commands_.push_back(line_);
      const std::string result = resultFor(line_);
      results += "\r\n" + result + "\r\n";
      if (result.compare(0, 7, "CONNECT") == 0) online_ = true;
    }
    line_.clear();
  }
  if (sameWrite_)
    deliver(arrived + results);
  else if (echo_)
    queued_ = results;
  else if (!results.empty())
    deliver(results);
}

bool AnsweringKeys::fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) {
  // Answering comes first so that the reply is already in the line when the program goes on, and
  // also when the key source throws at its script's end.
  modem_.answer();
  return keys_.fetch(keyboard, clock, waitSeconds);
}

}  // namespace wren::test
