// A remote system for the built-in modem to call that keeps every byte it is sent: it greets
// the caller, sends what the test gives it, and notes when the caller hangs up.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "support/loopback_server.h"

namespace wren::test {

class RecordingBoard {
 public:
  explicit RecordingBoard(std::string greeting = "greeting\r\n");
  // A call still up is ended from this side.
  ~RecordingBoard() { stopping_ = true; }
  RecordingBoard(const RecordingBoard&) = delete;
  RecordingBoard& operator=(const RecordingBoard&) = delete;

  int port() const { return server_.port(); }
  int calls() const { return server_.accepted(); }
  // Everything the callers sent, all calls together.
  std::string received();
  // Sends bytes on the call that is up (none: they are dropped); returns once the caller's
  // side of the loopback has them.
  void say(const std::string& bytes);
  // Waits in real time until the received bytes hold `text`, or the caller hung up.
  bool waitReceived(const std::string& text, double timeoutSeconds = 10);
  bool waitHungUp(double timeoutSeconds = 10);
  bool hungUp() const { return hungUp_; }
  // Hangs up once the received bytes hold `text`, as a board's goodbye command does.
  void hangUpOn(const std::string& text) { hangUpOn_ = text; }
  // The phone book line that dials this board as `number`.
  std::string phoneBookEntry(const std::string& number) const;

 private:
  void serve(Connection& c);

  std::mutex mutex_;
  std::string received_;
  std::string toSend_;
  std::atomic<bool> hungUp_{false};
  std::atomic<bool> stopping_{false};
  std::string greeting_;
  std::string hangUpOn_;
  LoopbackServer server_;
};

}  // namespace wren::test
