#include "platform/line/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/line/builtin_modem.h"
#include "platform/line/port_description.h"
#include "platform/write_all.h"

namespace wren {

namespace {

// How long Clear To Send is polled between looks; the kernel sleeps, nothing spins.
constexpr int ctsPollMs = 5;
// A line opened without a Clear To Send wait still gives up on output it cannot take.
constexpr int drainLimitWithoutCtsMs = 1000;

[[noreturn]] void failErrno(const std::string& operation, const std::string& device) {
  int saved = errno;
  throw PlatformError(deviceErrorNumber(saved), operation + " " + device + ": " + std::strerror(saved));
}

int millisecondsSince(std::chrono::steady_clock::time_point start) {
  auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

int deviceErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTTY:
    case EBUSY:
      return err::deviceUnavailable;
    default:
      return errorNumberFromErrno(errnoValue);
  }
}

SerialPort::SerialPort() : modem_(std::make_unique<BuiltInModem>()) {}

bool SerialPort::callTextWaiting() const {
  return isBuiltInModem() && modem_->callTextWaiting();
}

bool SerialPort::callAwaitsAnswer() const {
  return isBuiltInModem() && modem_->callAwaitsAnswer();
}

void SerialPort::setAnsiTerminal(bool on) { modem_->setAnsiTerminal(on); }

bool SerialPort::callAsksForAnsi() const {
  return line_ == Line::builtInModem && modem_->callAsksForAnsi();
}

std::string& SerialPort::buffer() {
  return line_ == Line::builtInModem ? modem_->received() : pending_;
}

SerialPort::~SerialPort() {
  // The program is ending: the device closes, and a call of the modem ends with the object.
  closeDevice();
}

SerialPort::Line SerialPort::lineFor(int port, std::string* devicePath) {
  const std::string variable = "WRENFOLD_COM" + std::to_string(port);
  const char* named = std::getenv(variable.c_str());
  if (!named) return Line::builtInModem;
  const std::string value = named;
  // Empty stands for none too: a way to say "no modem" where a variable cannot be unset.
  if (value.empty() || lowerAscii(value) == "none") return Line::none;
  if (devicePath) *devicePath = value;
  return Line::device;
}

double SerialPort::now() {
  // A real clock's time of day jumps with the system's time (summer time, a set clock); the
  // modem's timers want the steady clock then. A simulated one is what tests move.
  if (!clock_ || !clock_->isSimulated()) {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  // The time of day starts again at midnight; the timers want time that only grows.
  const double t = clock_->timeOfDay();
  if (lastTimeOfDay_ >= 0 && t < lastTimeOfDay_ - 43200) days_ += 86400;
  lastTimeOfDay_ = t;
  return t + days_;
}

void SerialPort::open(const PortDescription& description) {
  close();
  if (description.port != 1 && description.port != 2)
    throw PlatformError(err::badFileNameOrNumber, "no serial port " +
                                                      std::to_string(description.port));
  if (!isLineSpeed(description.speed))
    throw PlatformError(err::badFileNameOrNumber, "no line speed " +
                                                      std::to_string(description.speed));
  std::string path;
  const Line line = lineFor(description.port, &path);
  if (line == Line::none)
    throw PlatformError(err::deviceUnavailable,
                        "COM" + std::to_string(description.port) + ": no device");
  if (line == Line::builtInModem) {
    // The modem stays powered across openings; its buffer and call belong to it, not the UART.
    line_ = Line::builtInModem;
    ctsTimeoutMs_ = description.ctsTimeoutMs;
    device_ = "built-in modem";
    modem_->setSpeed(description.speed);
    open_ = true;
  } else {
    openDevice(path, description);
  }
  // What stood on the line at opening is no news to a waiter.
  service();
  news_ = false;
}

void SerialPort::openDevice(const std::string& path, const PortDescription& description) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failErrno("open", path);
  ::termios settings{};
  if (::tcgetattr(fd, &settings) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    failErrno("line settings of", path);
  }
  setLineSettings(settings, description);
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    failErrno("line settings of", path);
  }
  // Another program opening the line while we hold it would steal bytes from the call.
  ::ioctl(fd, TIOCEXCL);
  // A freshly opened port starts with an empty receive buffer, whatever the line said before.
  ::tcflush(fd, TCIFLUSH);

  int lines = 0;
  fd_ = fd;
  line_ = Line::device;
  open_ = true;
  hungUp_ = false;
  device_ = path;
  ctsTimeoutMs_ = description.ctsTimeoutMs;
  hasModemLines_ = ::ioctl(fd, TIOCMGET, &lines) == 0;
  try {
    waitClearToSend();
  } catch (...) {
    close();
    throw;
  }
}

void SerialPort::closeDevice() {
  if (fd_ >= 0) {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }
  fd_ = -1;
  hasModemLines_ = false;
  hungUp_ = false;
  pending_.clear();
}

void SerialPort::close() {
  closeDevice();
  open_ = false;
}

void SerialPort::requireOpen(const char* operation) const {
  if (!open_)
    throw PlatformError(err::badFileNameOrNumber,
                        std::string("serial port not open for ") + operation);
}

int SerialPort::waitLimitMs() const {
  return ctsTimeoutMs_ > 0 ? ctsTimeoutMs_ : drainLimitWithoutCtsMs;
}

void SerialPort::writeModem(const std::string& bytes) {
  modem_->write(bytes, now());
  // The line's queue stands for Clear To Send: while it is full, the write waits for the
  // remote to take more, up to the time-out.
  const auto start = std::chrono::steady_clock::now();
  while (modem_->unsent() > BuiltInModem::sendLimit) {
    int left = waitLimitMs() - millisecondsSince(start);
    pollfd p{modem_->socket(), POLLOUT, 0};
    if (left <= 0 || ::poll(&p, 1, std::min(left, 50)) < 0)
      throw PlatformError(err::deviceTimeout, "built-in modem: the line does not drain");
    modem_->service(now());
  }
}

void SerialPort::write(const std::string& bytes) {
  requireOpen("writing");
  if (line_ == Line::builtInModem) return writeModem(bytes);
  waitClearToSend();
  // A full line is waited on in the kernel until it takes more, as long as the time-out allows.
  const WriteResult wrote = writeAll(fd_, bytes, {.stallMs = waitLimitMs()});
  if (wrote.error == ETIMEDOUT)
    throw PlatformError(err::deviceTimeout, "write to " + device_ + ": line does not drain");
  if (!wrote.complete()) {
    errno = wrote.error;
    throwErrno("write to", device_);
  }
}

bool SerialPort::canTakeMore(std::size_t bytes) {
  if (!open_) return false;
  if (line_ == Line::builtInModem) {
    modem_->service(now());
    // Telnet may double every byte (IAC).
    return modem_->unsent() + 2 * bytes <= BuiltInModem::sendLimit;
  }
  if (fd_ < 0 || hungUp_) return false;
  if (hasModemLines_ && ctsTimeoutMs_ > 0 && !clearToSend()) return false;
  pollfd p{fd_, POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) != 0;
}

void SerialPort::takeArrived() {
  if (fd_ < 0 || hungUp_) return;
  char buffer[4096];
  // Past this much unread, the kernel's buffer and the line's flow control hold the rest.
  while (pending_.size() < BuiltInModem::receiveLimit) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // 0 or EIO: the other side hung up or the device is gone, so nothing will come; it is
    // no longer waited on, so a wait does not wake for it again and again.
    if (n == 0 || errno == EIO) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
      return;
    }
    throwErrno("read from", device_);
  }
}

bool SerialPort::service() {
  if (line_ == Line::builtInModem)
    modem_->service(now());
  else if (open_)
    takeArrived();
  const std::size_t waiting = buffer().size();
  const bool carrierNow = serviceCarrier();
  const bool news = waiting > seenWaiting_ || carrierNow != seenCarrier_;
  seenWaiting_ = waiting;
  seenCarrier_ = carrierNow;
  news_ |= news;
  return news;
}

bool SerialPort::serviceCarrier() const {
  return open_ && (line_ == Line::builtInModem ? modem_->carrier() : !hungUp_);
}

double SerialPort::watch(std::vector<pollfd>& fds) {
  // A write, or a look at carrier, lets the modem take in bytes and change state outside
  // service(): what that brought has no descriptor left to wake on, so the waiter is sent
  // to service() at once rather than sleeping on a socket that has already been emptied.
  const bool unseen = buffer().size() > seenWaiting_ || serviceCarrier() != seenCarrier_;
  double due = std::numeric_limits<double>::infinity();
  if (line_ == Line::builtInModem) {
    const double t = now();
    due = std::max(0.0, modem_->watch(fds, t) - t);
  } else if (open_ && fd_ >= 0 && !hungUp_ && pending_.size() < BuiltInModem::receiveLimit) {
    fds.push_back(pollfd{fd_, POLLIN, 0});
  }
  return unseen ? 0.0 : due;
}

bool SerialPort::takeNews() {
  const bool news = news_;
  news_ = false;
  return news;
}

bool SerialPort::waitLine(double seconds) {
  if (service()) return true;
  std::vector<pollfd> fds;
  const double due = watch(fds);
  const double wait = std::clamp(std::min(seconds, due), 0.0, 60.0);
  const int ms = static_cast<int>(std::ceil(wait * 1000));
  if (fds.empty())
    ::poll(nullptr, 0, ms);
  else
    ::poll(fds.data(), fds.size(), ms);
  return service();
}

int SerialPort::bytesWaiting() {
  requireOpen("reading");
  // Reading rather than asking the kernel for a count also takes bytes a pty has queued but
  // not yet handed to its line discipline.
  service();
  return static_cast<int>(std::min<std::size_t>(buffer().size(), INT_MAX));
}

std::string SerialPort::readWaiting() {
  requireOpen("reading");
  service();
  std::string out;
  out.swap(buffer());
  seenWaiting_ = 0;
  news_ = false;
  return out;
}

const std::string& SerialPort::peekWaiting() {
  requireOpen("reading");
  service();
  return buffer();
}

void SerialPort::takeWaiting(std::string& out) {
  requireOpen("reading");
  service();
  out += buffer();
  buffer().clear();
  seenWaiting_ = 0;
  news_ = false;
}

bool SerialPort::carrier() {
  if (!open_) return false;
  if (line_ == Line::builtInModem) {
    modem_->service(now());
    return modem_->carrier();
  }
  if (hasModemLines_) {
    int lines = 0;
    return ::ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR) != 0;
  }
  // A pty has no modem lines; its hangup (the other side closed) stands for a lost carrier.
  if (hungUp_) return false;
  pollfd p{fd_, 0, 0};
  if (::poll(&p, 1, 0) < 0) return true;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool SerialPort::clearToSend() {
  int lines = 0;
  // A device that stops answering for its lines is left to fail on the write itself.
  if (::ioctl(fd_, TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_CTS) != 0;
}

void SerialPort::waitClearToSend() {
  if (!hasModemLines_ || ctsTimeoutMs_ <= 0) return;
  const auto start = std::chrono::steady_clock::now();
  while (!clearToSend()) {
    if (millisecondsSince(start) >= ctsTimeoutMs_)
      throw PlatformError(err::deviceTimeout, device_ + ": no Clear To Send");
    ::poll(nullptr, 0, ctsPollMs);
  }
}

}  // namespace wren
