// Transfers through the built-in modem to the remote system, which runs lrzsz on its side of
// the call: the line lent to the transfer programs carries every byte value both ways,
// through the telnet escaping of the modem and of the remote.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/line/line_lending.h"
#include "remote/remote_system.h"
#include "remote/remote_transfers.h"
#include "support/modem_call.h"
#include "support/transfer_run.h"

namespace wren {
namespace {

// The remote system with its file section, serving on a thread of its own.
struct BoardWithFiles {
  explicit BoardWithFiles(const std::string& files) : system({0, true, ""}) {
    addTransferCommands(system, files);
    thread = std::thread([this] { system.run(); });
  }
  ~BoardWithFiles() {
    system.stop();
    thread.join();
  }
  RemoteSystem system;
  std::thread thread;
};

// A call to the board through the built-in modem, with a directory for each side's files.
struct BoardCall {
  BoardCall() {
    std::filesystem::create_directory("board");
    std::filesystem::create_directory("local");
  }

  void dial() {
    call.command("ATDT127.0.0.1:" + std::to_string(board->system.port()) + "\r",
                 "CONNECT 2400\r\n");
    call.receiveUntil("Choice: ");
  }

  // Types at the board and waits for its answer; what came after it stays in the port, for
  // the transfer program.
  void ask(const std::string& typed, const std::string& answer) {
    call.port.write(typed);
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::size_t at;
    while ((at = got.find(answer)) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      call.port.waitLine(0.05);
      got += call.port.readWaiting();
    }
    ASSERT_NE(at, std::string::npos) << got;
    call.port.unread(got.substr(at + answer.size()));
  }

  // Runs a command line as the transfer menu builds it, in "local", with the line lent.
  int transfer(const std::string& commandLine) {
    LentLine lent(call.port);
    return test::runTransferProgram(commandLine, call.dir.path() + "/local", lent);
  }

  test::ModemCall call;
  std::unique_ptr<BoardWithFiles> board =
      std::make_unique<BoardWithFiles>(call.dir.path() + "/board");
};

struct Transfer {
  const char* name;
  const char* choice;    // the board's menu key, and the file name where it asks for one
  const char* local;     // the command line the transfer menu builds
  bool download;
  std::size_t size;
};

// ZMODEM and YMODEM batch stream or nearly so, and move a megabyte quickly. 1K XMODEM waits for
// an answer to every block, and lrzsz on a pseudo-terminal takes milliseconds for each, so it
// moves 256 KB: still every byte value a thousand times over.
const Transfer transfers[] = {
    {"ZMODEM download", "ZDATA.BIN\r", "DSZ port 1 speed 2400 handshake on rz ", true, 1 << 20},
    {"ZMODEM upload", "U", "DSZ port 1 speed 2400 handshake on sz DATA.BIN", false, 1 << 20},
    {"YMODEM batch download", "YDATA.BIN\r", "DSZ port 1 speed 2400 handshake on rb ", true,
     1 << 20},
    {"YMODEM batch upload", "B", "DSZ port 1 speed 2400 handshake on sb -k DATA.BIN", false,
     1 << 20},
    {"1K XMODEM download", "XDATA.BIN\r", "QMXFER -L COM1 -B 2400 -P Y -R -F DATA.BIN", true,
     256 << 10},
    {"1K XMODEM upload", "RDATA.BIN\r", "QMXFER -L COM1 -B 2400 -P Y -S -F DATA.BIN", false,
     256 << 10},
};

class ModemTransfer : public testing::TestWithParam<Transfer> {};

TEST_P(ModemTransfer, CarriesEveryByteValueThroughTheBuiltInModem) {
  const Transfer& t = GetParam();
  BoardCall c;
  const std::string data = test::everyByte(t.size);
  test::writeBytes(std::string(t.download ? "board" : "local") + "/DATA.BIN", data);
  c.dial();
  c.ask(t.choice, "now.\r\n");
  const int status = c.transfer(t.local);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << "\n" << test::fileBytes("local/progress.log");
  const std::string got =
      test::fileBytes(std::string(t.download ? "local" : "board") + "/DATA.BIN");
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
  // The board's words after the transfer reach the terminal, not the ended program. (Whether
  // the board's lrzsz was content too depends on its time-outs on a busy machine; the file is
  // whole either way.)
  const std::string after = c.call.receiveUntil("Choice: ", 30);
  EXPECT_NE(after.find("--- transfer "), std::string::npos) << testing::PrintToString(after);
  EXPECT_NE(after.find("Choice: "), std::string::npos);
  EXPECT_TRUE(c.call.port.carrier());
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, ModemTransfer, testing::ValuesIn(transfers),
                         test::caseName<testing::TestParamInfo<Transfer>>);

TEST(ModemTransferFaults, TheRemoteHangingUpMidTransferEndsTheProgramAndTheCall) {
  BoardCall c;
  test::writeBytes("board/DATA.BIN", test::everyByte(8 << 20));
  c.dial();
  c.ask("ZDATA.BIN\r", "now.\r\n");
  // The board goes away once the file has begun to arrive, and its calls with it. (A fixed
  // moment could come after a fast transfer's end.)
  std::thread drop([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto received = [] {
      std::error_code absent;
      const auto size = std::filesystem::file_size("local/DATA.BIN", absent);
      return absent ? 0 : size;
    };
    while (received() < (64 << 10) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    c.board.reset();
  });
  const auto start = std::chrono::steady_clock::now();
  const int status = c.transfer("DSZ port 1 speed 2400 handshake on rz ");
  drop.join();
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(c.call.port.carrier());
}

}  // namespace
}  // namespace wren
