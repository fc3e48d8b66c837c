/*
 * Takes loopback calls one at a time on a background thread and runs the test's script on each,
 * with reads and waits bounded by real-time deadlines. The constructor is listening before it
 * starts the thread, so a caller can connect as soon as it returns, and calls that arrive during a
 * script wait in the listen backlog. The thread reports progress through two atomic counters, and
 * a byte in the stop pipe ends it.
 */
#include "support/loopback_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/deadline.h"

namespace wren::test {

namespace {

int listenOnLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("loopback server: no socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one, which getsockname then reports.
  a.sin_port = 0;
  socklen_t length = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("loopback server: cannot listen");
  }
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace

std::string Connection::read(std::size_t count, double timeoutSeconds) {
  std::string out;
  const auto deadline = after(timeoutSeconds);
  while (out.size() < count) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, millisecondsUntil(deadline)) <= 0) break;
    char buffer[65536];
    // Asks for no more than is still wanted, so later bytes stay in the socket for the next read.
    ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - out.size()), 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

std::string Connection::readUntil(const std::string& marker, double timeoutSeconds) {
  std::string out;
  const auto deadline = after(timeoutSeconds);
  // Reads byte by byte so that nothing after the marker is taken; an empty marker returns at once.
  while (out.size() < marker.size() || out.compare(out.size() - marker.size(), marker.size(), marker) != 0) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, millisecondsUntil(deadline)) <= 0) break;
    char c;
    if (::recv(fd_, &c, 1, 0) != 1) break;
    out += c;
  }
  return out;
}

void Connection::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the caller hung up
    done += static_cast<std::size_t>(n);
  }
}

bool Connection::waitForHangUp(double timeoutSeconds) {
  const auto deadline = after(timeoutSeconds);
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, millisecondsUntil(deadline)) <= 0) return false;
    char buffer[4096];
    if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

void Connection::reset() {
  // The zero linger time takes effect at close(), which serve() calls once the script returns.
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::shutdown(fd_, SHUT_RDWR);
}

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
  listener_ = listenOnLoopback(port_);
  if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("loopback server: no pipe");
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  char stop = 1;
  (void)!::write(stopPipe_[1], &stop, 1);
  // Waits for a running script to finish; the descriptors stay open until then because the thread
  // polls them.
  thread_.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

void LoopbackServer::serve() {
  for (;;) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno == EINTR) continue;
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++accepted_;
    Connection connection(fd);
    script_(connection);
    ::close(fd);
    // Counted after the close, so waitFinished() also means the server's descriptor for that call
    // is closed.
    ++finished_;
  }
}

namespace {

bool waitCount(const std::atomic<int>& counter, int count, double timeoutSeconds) {
  const auto deadline = after(timeoutSeconds);
  // The counters run from the server's start and never go down, so count is a total, not a number
  // of further calls.
  while (counter < count) {
    if (SteadyClock::now() >= deadline) return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

}  // namespace

bool LoopbackServer::waitAccepted(int count, double timeoutSeconds) const {
  return waitCount(accepted_, count, timeoutSeconds);
}

bool LoopbackServer::waitFinished(int count, double timeoutSeconds) const {
  return waitCount(finished_, count, timeoutSeconds);
}

int LoopbackServer::closedPort() {
  int port = 0;
  int fd = listenOnLoopback(port);
  // Bound and closed again: nothing listens there, so a call is refused.
  ::close(fd);
  return port;
}

}  // namespace wren::test
