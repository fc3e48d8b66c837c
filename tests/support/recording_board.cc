/*
 * Runs the far end of a call on the server's thread while the test talks to it from its own. The
 * texts going each way sit in two strings under one mutex, and atomic flags carry the hang-up and
 * the request to stop. say() queues bytes and waits for the serving loop to empty the queue; the
 * wait functions poll in real time what that loop records.
 */
#include "support/recording_board.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <thread>

#include "support/deadline.h"

namespace wren::test {

namespace {

// Until the caller's side of the loopback has acknowledged every byte sent: then they wait
// in its socket for the program to read.
void waitAcknowledged(int fd) {
  const auto deadline = after(10);
  int unacknowledged = 0;
  // SIOCOUTQ counts the bytes in the send queue that the other side has not acknowledged; a
  // failing call ends the wait.
  while (::ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
         SteadyClock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// server_ is declared last, so the strings, mutex and flags that serve() uses exist before its
// thread can take a call.
RecordingBoard::RecordingBoard(std::string greeting)
    : greeting_(std::move(greeting)), server_([this](Connection& c) { serve(c); }) {}

void RecordingBoard::serve(Connection& c) {
  hungUp_ = false;
  c.send(greeting_);
  while (!stopping_) {
    std::string sending;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Copied, not taken, and sent without the lock, so say() can add to the queue during the
      // send.
      sending = toSend_;
    }
    if (!sending.empty()) {
      c.send(sending);
      waitAcknowledged(c.fd());
      // Taken off only once the caller's side has them, so that an empty queue says so.
      std::lock_guard<std::mutex> lock(mutex_);
      // If "abc" was sent while "de" was added, only the first three bytes go and "de" is left for
      // the next round.
      toSend_.erase(0, sending.size());
    }
    pollfd p{c.fd(), POLLIN, 0};
    // The 10 ms limit brings the loop back to newly queued bytes and the stop flag even when the
    // caller is silent.
    if (::poll(&p, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(c.fd(), buffer, sizeof buffer, 0);
    if (n <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(buffer, static_cast<std::size_t>(n));
    // The search covers all received text, so a goodbye split over two reads is still found.
    if (!hangUpOn_.empty() && received_.find(hangUpOn_) != std::string::npos) break;
  }
  hungUp_ = true;
}

std::string RecordingBoard::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void RecordingBoard::say(const std::string& bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    toSend_ += bytes;
  }
  const auto deadline = after(10);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (toSend_.empty()) break;
    }
    if (hungUp_ || SteadyClock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool RecordingBoard::waitReceived(const std::string& text, double timeoutSeconds) {
  const auto deadline = after(timeoutSeconds);
  // The text is looked for before the flag, so a call that is already over still succeeds if it
  // brought the text.
  while (received().find(text) == std::string::npos) {
    if (hungUp_ || SteadyClock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool RecordingBoard::waitHungUp(double timeoutSeconds) {
  const auto deadline = after(timeoutSeconds);
  while (!hungUp_ && SteadyClock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return hungUp_;
}

std::string RecordingBoard::phoneBookEntry(const std::string& number) const {
  return number + " 127.0.0.1:" + std::to_string(port()) + " raw\n";
}

}  // namespace wren::test
