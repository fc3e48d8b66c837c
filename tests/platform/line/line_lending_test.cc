#include "platform/line/line_lending.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/error.h"
#include "platform/line/serial.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

// Starts `line` under /bin/sh with the lent line named in its environment; its input is
// /dev/null, so nothing in it waits for a key.
pid_t startChild(const std::string& line, const LentLine& lent) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv(lentLineVariable, lent.name().c_str(), 1);
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, STDIN_FILENO);
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// A call on COM1 with the remote side a pty the test plays.
struct LentCall : test::TempDir {
  LentCall() { test::openCom1(port, 2400); }

  // What arrives in the port within a time, up to `count` bytes.
  std::string portBytes(std::size_t count, double seconds = 2.0) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      got += port.readWaiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }

  test::ModemPeer remote;
  SerialPort port;
};

TEST(LentLine, RelaysBothWaysAndGivesBackWhatTheChildLeftUnread) {
  LentCall t;
  LentLine lent(t.port);
  t.remote.send("ABCDEFGH");
  // The child reads three bytes, answers and ends; the rest was meant for the terminal.
  const pid_t child = startChild(
      "dd bs=1 count=3 <\"$WRENFOLD_LINE\" >got 2>/dev/null && printf 'xyz\\377\\000' "
      ">\"$WRENFOLD_LINE\"",
      lent);
  const int status = lent.relayUntilExit(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(lent.status(), status);
  EXPECT_EQ(t.remote.read(5), std::string("xyz\xff\0", 5));
  std::ifstream got("got");
  std::string three;
  got >> three;
  EXPECT_EQ(three, "ABC");
  EXPECT_EQ(t.portBytes(5), "DEFGH");
  // Bytes the remote sends after the child ended stay in the port for the terminal.
  t.remote.send("MENU>");
  EXPECT_EQ(t.portBytes(5), "MENU>");
}

// The last thing a transfer program does is often to write the end of its protocol and exit
// at once: here in one write of more than the line holds, much of it still on its way when
// the child ends.
TEST(LentLine, TheLastBurstOfAnEndingChildReachesTheRemoteWhole) {
  LentCall t;
  LentLine lent(t.port);
  const pid_t child = startChild(
      "(head -c 12000 /dev/zero | tr '\\000' q; printf END) | "
      "dd bs=12003 count=1 iflag=fullblock >\"$WRENFOLD_LINE\" 2>/dev/null",
      lent);
  const int status = lent.relayUntilExit(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string got = t.remote.read(12003);
  EXPECT_EQ(got.size(), 12003u);
  EXPECT_TRUE(got == std::string(12000, 'q') + "END") << got.substr(got.size() - 10);
}

TEST(LentLine, TheChildsLineIsHungUpWhenTheCarrierDrops) {
  LentCall t;
  LentLine lent(t.port);
  // cat waits for input for ever; only the hang-up of its line ends it.
  const pid_t child = startChild("cat <\"$WRENFOLD_LINE\" >/dev/null; echo $? >cat.status", lent);
  std::thread dropper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.remote.hangUp();
  });
  const auto start = std::chrono::steady_clock::now();
  const int status = lent.relayUntilExit(child);
  dropper.join();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(std::filesystem::exists("cat.status"));
}

TEST(LentLine, TheWaitStatusTellsOfAChildKilledBySignal) {
  LentCall t;
  LentLine lent(t.port);
  const int status = lent.relayUntilExit(startChild("kill -9 $$", lent));
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), 9);
}

}  // namespace
}  // namespace wren
