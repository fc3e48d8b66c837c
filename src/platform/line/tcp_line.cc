/*
 * Places a TCP call and carries its bytes without blocking the caller. A dial starts with a list
 * of addresses, found at once or by a detached thread, and repeated calls of progress() then try
 * them one by one until one connects or none is left. Once connected, outgoing bytes queue in an
 * outbox that flush() empties as the socket allows, and read() takes what has arrived. The owner
 * is expected to poll for events() and call back in; apart from the Resolution shared with the
 * resolver thread, the state has no lock of its own.
 */
#include "platform/line/tcp_line.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ascii.h"

namespace wren {

namespace {

// The size test must come first: with a shorter `s` the subtraction would wrap round and compare
// would throw.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

sockaddr_storage loopback(int family, int port) {
  sockaddr_storage a{};
  if (family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    v6->sin6_addr = in6addr_loopback;
  }
  return a;
}

bool numericAddress(const std::string& host, int port, sockaddr_storage& a) {
  a = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    return true;
  }
  return false;
}

socklen_t lengthOf(const sockaddr_storage& a) {
  return a.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

}  // namespace

// The addresses of a name, filled in by a resolver thread. The thread keeps its own share, so
// a call given up while the resolver is still asking leaves nothing dangling.
struct TcpLine::Resolution {
  // Guards the two members below while the resolver may still write. Once `done` is seen true
  // under the lock, nothing writes them again, so connectNext() reads the addresses without it.
  std::mutex lock;
  bool done = false;
  std::vector<sockaddr_storage> addresses;
};

TcpLine::~TcpLine() { hangUp(); }

// Returns without waiting for a name lookup. Addresses known at once are already being tried on
// return, and the call may even have failed by then.
void TcpLine::dial(const std::string& host, int port) {
  hangUp();
  port_ = port;
  anyRefused_ = otherFailure_ = false;
  nextAddress_ = 0;
  resolution_ = std::make_shared<Resolution>();
  const std::string name = lowerAscii(host);
  sockaddr_storage numeric{};
  if (name == "invalid" || endsWith(name, ".invalid")) {
    // Reserved never to resolve: answered here, so no query leaves the machine.
    resolution_->done = true;
  } else if (name == "localhost" || endsWith(name, ".localhost")) {
    resolution_->addresses = {loopback(AF_INET, port), loopback(AF_INET6, port)};
    resolution_->done = true;
  } else if (numericAddress(host, port, numeric)) {
    resolution_->addresses = {numeric};
    resolution_->done = true;
  } else {
    // The thread captures copies and never `this`, because the line may be redialled or destroyed
    // during the lookup. A new dial makes a new Resolution, so a late answer lands in the
    // abandoned one.
    std::thread([shared = resolution_, host, port] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_ADDRCONFIG;
      addrinfo* found = nullptr;
      const std::string service = std::to_string(port);
      std::vector<sockaddr_storage> addresses;
      if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) {
        for (addrinfo* a = found; a; a = a->ai_next) {
          if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
          sockaddr_storage s{};
          std::memcpy(&s, a->ai_addr, a->ai_addrlen);
          addresses.push_back(s);
        }
        ::freeaddrinfo(found);
      }
      // The lock is held only to publish, so progress() never waits for getaddrinfo. A failed
      // lookup publishes an empty list, which connectNext() turns into a failed call.
      std::lock_guard<std::mutex> guard(shared->lock);
      shared->addresses = std::move(addresses);
      shared->done = true;
    }).detach();
  }
  status_ = Status::resolving;
  progress();
}

void TcpLine::hangUp() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  status_ = Status::idle;
  resolution_.reset();
  outbox_.clear();
  outboxStart_ = 0;
}

// Unlike hangUp(), this leaves the reason in the status for the owner to read.
void TcpLine::finish(Status failure) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  status_ = failure;
  resolution_.reset();
}

// Tries the next address; when none is left the call failed, as busy only when every address
// that answered refused it.
void TcpLine::connectNext() {
  for (;;) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!resolution_ || nextAddress_ >= resolution_->addresses.size()) {
      // Two refusals give refused; one refusal and one unreachable address give failed, as does an
      // empty list.
      finish(anyRefused_ && !otherFailure_ ? Status::refused : Status::failed);
      return;
    }
    const sockaddr_storage& a = resolution_->addresses[nextAddress_++];
    fd_ = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      otherFailure_ = true;
      continue;
    }
    // Typed keys go out at once rather than waiting to fill a segment.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), lengthOf(a)) == 0) {
      status_ = Status::connected;
      return;
    }
    // An interrupted connect on a socket goes on in the background, so EINTR is waited for just
    // like EINPROGRESS.
    if (errno == EINPROGRESS || errno == EINTR) {
      status_ = Status::connecting;
      return;
    }
    (errno == ECONNREFUSED ? anyRefused_ : otherFailure_) = true;
  }
}

void TcpLine::progress() {
  if (status_ == Status::resolving) {
    std::lock_guard<std::mutex> guard(resolution_->lock);
    if (!resolution_->done) return;
  }
  // The status is tested again so that the guard above is released first: connectNext() can drop
  // the last share of the Resolution, and the mutex must not be destroyed while locked.
  if (status_ == Status::resolving) {
    connectNext();
    return;
  }
  if (status_ != Status::connecting) return;
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return;
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
  // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
  if (error == 0) {
    status_ = Status::connected;
    return;
  }
  (error == ECONNREFUSED ? anyRefused_ : otherFailure_) = true;
  connectNext();
}

short TcpLine::events(bool wantData) const {
  if (fd_ < 0) return 0;
  if (status_ == Status::connecting) return POLLOUT;
  if (status_ != Status::connected) return 0;
  // Without POLLIN unread bytes stay in the kernel, and TCP in time holds the sender back. POLLOUT
  // is asked for only with bytes queued, as an idle socket is nearly always writable and would
  // wake the poll at once.
  short e = wantData ? POLLIN : 0;
  if (unsent() > 0) e |= POLLOUT;
  return e;
}

// Appends to `out` at most `limit` bytes. Bytes read before the end of the stream stay in `out`
// even when the result is closed, so the caller must use them then too. Closed is reported once:
// hangUp() makes the line idle, and later reads give none.
TcpLine::Read TcpLine::read(std::string& out, std::size_t limit) {
  if (status_ != Status::connected) return Read::none;
  bool any = false;
  while (limit > 0) {
    const std::size_t chunk = std::min<std::size_t>(limit, 64 * 1024);
    const std::size_t old = out.size();
    out.resize(old + chunk);
    const ssize_t n = ::recv(fd_, out.data() + old, chunk, 0);
    out.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n > 0) {
      any = true;
      limit -= static_cast<std::size_t>(n);
      // A short read most likely emptied the socket, so another recv is saved.
      if (static_cast<std::size_t>(n) < chunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // End of stream, a reset or any other failure: the line is gone.
    hangUp();
    return Read::closed;
  }
  return any ? Read::some : Read::none;
}

// Looks without reading, so bytes the remote sent before closing may still be waiting.
bool TcpLine::remoteGone() const {
  if (status_ != Status::connected) return false;
  pollfd p{fd_, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void TcpLine::send(std::string_view bytes) {
  if (status_ != Status::connected) return;
  outbox_.append(bytes);
  flush();
}

void TcpLine::flush() {
  while (status_ == Status::connected && unsent() > 0) {
    // MSG_NOSIGNAL makes a broken call an error here instead of a SIGPIPE, which by default ends
    // the program.
    const ssize_t n = ::send(fd_, outbox_.data() + outboxStart_, unsent(), MSG_NOSIGNAL);
    if (n > 0) {
      outboxStart_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The read side notices the broken call; what could not go is dropped with it.
    outbox_.clear();
    outboxStart_ = 0;
    return;
  }
  if (outboxStart_ == outbox_.size()) {
    outbox_.clear();
    outboxStart_ = 0;
  } else if (outboxStart_ > (1 << 20)) {
    // Sent bytes are normally skipped by moving the start index, which avoids shifting the rest
    // after each send. Past 1 MiB they are cut off, so a queue that never quite empties does not
    // keep them all.
    outbox_.erase(0, outboxStart_);
    outboxStart_ = 0;
  }
}

}  // namespace wren
