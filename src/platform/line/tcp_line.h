// A TCP connection placed and carried without ever blocking the program: the name is resolved
// off the main thread, the connect runs non-blocking, and each step is taken when poll() says
// the socket is ready.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace wren {

class TcpLine {
 public:
  enum class Status { idle, resolving, connecting, connected, refused, failed };
  enum class Read { some, none, closed };

  TcpLine() = default;
  TcpLine(const TcpLine&) = delete;
  TcpLine& operator=(const TcpLine&) = delete;
  ~TcpLine();

  // Starts a call; the outcome shows in status() after later progress() calls. Names under
  // .invalid never resolve and localhost is the loopback, both without asking the resolver.
  void dial(const std::string& host, int port);
  // Ends the call or the attempt: the remote sees the connection close.
  void hangUp();
  // Takes the next step of resolving and connecting; returns at once.
  void progress();
  Status status() const { return status_; }

  int fd() const { return fd_; }
  // The poll() events the line waits for now, given whether the caller wants received data.
  short events(bool wantData) const;
  // True while the name is being resolved: the caller's wait should come back soon.
  bool resolving() const { return status_ == Status::resolving; }

  // Appends up to `limit` received bytes. `closed` when the remote ended the call (then the
  // line is hung up).
  Read read(std::string& out, std::size_t limit);
  // Whether the remote has ended or reset the call, without reading what it sent before.
  bool remoteGone() const;
  // Sends bytes, keeping what the socket does not take now for the next flush().
  void send(std::string_view bytes);
  void flush();
  std::size_t unsent() const { return outbox_.size() - outboxStart_; }

 private:
  struct Resolution;
  void connectNext();
  void finish(Status failure);

  Status status_ = Status::idle;
  int fd_ = -1;
  int port_ = 0;
  std::shared_ptr<Resolution> resolution_;
  std::size_t nextAddress_ = 0;
  bool anyRefused_ = false;
  bool otherFailure_ = false;
  std::string outbox_;
  std::size_t outboxStart_ = 0;
};

}  // namespace wren
