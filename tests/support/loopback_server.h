// A remote system on the loopback network for the built-in modem to call: it listens on
// 127.0.0.1 at a free port and runs a script on its own thread for each call it takes.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace wren::test {

// The server's side of one call.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  // Waits up to `timeoutSeconds` until `count` bytes came (fewer at the time-out or a close).
  std::string read(std::size_t count, double timeoutSeconds = 30);
  // Reads until the bytes end with `marker`; what came, also without it at the time-out.
  std::string readUntil(const std::string& marker, double timeoutSeconds = 30);
  void send(const std::string& bytes);
  // Waits until the caller hangs up; false at the time-out. Bytes still coming are dropped.
  bool waitForHangUp(double timeoutSeconds = 30);
  // Ends the call with a reset instead of an orderly close.
  void reset();
  int fd() const { return fd_; }

 private:
  int fd_;
};

class LoopbackServer {
 public:
  using Script = std::function<void(Connection&)>;
  explicit LoopbackServer(Script script);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // Calls taken so far, and calls whose script has finished.
  int accepted() const { return accepted_; }
  int finished() const { return finished_; }
  // Waits until `count` calls were taken, or `count` scripts have finished; false at the
  // time-out. The time-outs are for a machine too busy to run the server's thread soon; a wait
  // ends as soon as its condition holds.
  bool waitAccepted(int count = 1, double timeoutSeconds = 30) const;
  bool waitFinished(int count = 1, double timeoutSeconds = 30) const;

  // A port on 127.0.0.1 that nothing listens on: calling it is refused.
  static int closedPort();

 private:
  void serve();

  Script script_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::atomic<int> finished_{0};
  std::thread thread_;
};

}  // namespace wren::test
