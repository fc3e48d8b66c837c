#include "platform/write_all.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

namespace wren {
namespace {

struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  void nonBlocking() const { ::fcntl(write, F_SETFL, ::fcntl(write, F_GETFL) | O_NONBLOCK); }
  std::size_t capacity() const { return static_cast<std::size_t>(::fcntl(write, F_GETPIPE_SZ)); }
  std::string drain(std::size_t size) const {
    std::string got;
    char buffer[4096];
    while (got.size() < size) {
      const ssize_t n = ::read(read, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  int read = -1;
  int write = -1;
};

std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

// A pipe several times its capacity takes all, in pieces, through a non-blocking descriptor
// too: a full pipe is waited on, not given up on.
TEST(WriteAll, WritesEverythingInPiecesAndWaitsOutAFullDescriptor) {
  for (const bool nonBlocking : {false, true}) {
    Pipe pipe;
    if (nonBlocking) pipe.nonBlocking();
    const std::string bytes = pattern(pipe.capacity() * 4 + 123);
    std::string got;
    std::thread reader([&] { got = pipe.drain(bytes.size()); });
    const WriteResult wrote = writeAll(pipe.write, bytes);
    reader.join();
    EXPECT_TRUE(wrote.complete()) << wrote.error;
    EXPECT_EQ(wrote.written, bytes.size());
    EXPECT_EQ(got, bytes) << "non-blocking " << nonBlocking;
  }
}

// A peer that takes nothing: with no wait allowed the write returns what went (EAGAIN); with
// a stall limit it ends ETIMEDOUT once that long has passed without a byte taken.
TEST(WriteAll, APeerThatTakesNothingEndsTheWriteAsThePolicySays) {
  Pipe pipe;
  pipe.nonBlocking();
  const std::string bytes = pattern(pipe.capacity() + 10);
  const WriteResult now = writeAll(pipe.write, bytes, {.stallMs = 0});
  EXPECT_EQ(now.error, EAGAIN);
  EXPECT_EQ(now.written, pipe.capacity());

  const WriteResult stalled = writeAll(pipe.write, "more", {.stallMs = 50});
  EXPECT_EQ(stalled.error, ETIMEDOUT);
  EXPECT_EQ(stalled.written, 0u);
}

TEST(WriteAll, AReaderGoneIsEpipeAndPwriteWritesWhereItIsTold) {
  {
    Pipe pipe;
    ::close(pipe.read);
    pipe.read = -1;
    sigset_t pipeSignal, saved;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
    const WriteResult wrote = writeAll(pipe.write, "lost");
    timespec none{};
    sigtimedwait(&pipeSignal, nullptr, &none);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    EXPECT_EQ(wrote.error, EPIPE);
  }
  char name[] = "/tmp/wren-write-all-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::unlink(name);
  ASSERT_TRUE(writeAll(fd, "0123456789").complete());
  ASSERT_TRUE(writeAll(fd, "abc", {.offset = 4}).complete());
  char back[11] = {};
  ASSERT_EQ(::pread(fd, back, 10, 0), 10);
  EXPECT_STREQ(back, "0123abc789");
  ::close(fd);
}

// Signals that interrupt a blocked write repeat it; once `stop` is set they end it instead.
TEST(WriteAll, AnInterruptedWriteGoesOnUnlessStopIsSet) {
  struct sigaction action {}, saved {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);  // no SA_RESTART: the blocked write returns EINTR
  ::sigaction(SIGUSR1, &action, &saved);
  for (const bool stopping : {false, true}) {
    Pipe pipe;
    const std::string bytes = pattern(pipe.capacity() * 2);
    std::atomic<bool> stop{stopping};
    std::atomic<bool> done{false};
    const pthread_t writer = ::pthread_self();
    // Signals until the write has returned, so that one comes while it is blocked.
    std::thread signaller([&] {
      while (!done) {
        ::pthread_kill(writer, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    std::string got;
    std::thread reader;
    if (!stopping) {
      reader = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = pipe.drain(bytes.size());
      });
    }
    const WriteResult wrote = writeAll(pipe.write, bytes, {.stop = &stop});
    done = true;
    signaller.join();
    if (stopping) {
      EXPECT_EQ(wrote.error, EINTR);
      EXPECT_LT(wrote.written, bytes.size());
    } else {
      reader.join();
      EXPECT_TRUE(wrote.complete()) << wrote.error;
      EXPECT_EQ(got, bytes);
    }
  }
  ::sigaction(SIGUSR1, &saved, nullptr);
}

}  // namespace
}  // namespace wren
