#include "terminal/transfer_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/host.h"
#include "platform/line/line_lending.h"
#include "platform/serial_line.h"
#include "support/modem_peer.h"
#include "support/session.h"
#include "support/transfer_run.h"

namespace wren {
namespace {

using Words = std::vector<std::string>;

// The build keeps the programs in xfer/ beside wrenfd82; an installation in lib/wrenfold/
// of its prefix, and it needs no PATH of the user's to find them there.
TEST(TransferPrograms, FoundBesideTheBuiltOrTheInstalledProgram) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("wren-xfer-" + std::to_string(::getpid()));
  fs::create_directories(root / "build" / "xfer");
  std::ofstream(root / "build" / "xfer" / "DSZ") << "";
  fs::create_directories(root / "usr" / "bin");
  EXPECT_EQ(transferProgramDirectoryFor((root / "build" / "wrenfd82").string()),
            (root / "build" / "xfer").string());
  EXPECT_EQ(transferProgramDirectoryFor((root / "usr" / "bin" / "wrenfd82").string()),
            (root / "usr" / "lib" / "wrenfold").string());
  fs::remove_all(root);
}

TEST(TransferPlan, MapsEachCommandLineToLrzsz) {
  struct Case {
    const char* program;
    Words arguments;
    Words lrzsz;
    const char* notice;
  };
  const Case cases[] = {
      {"DSZ", {"port", "1", "speed", "2400", "handshake", "on", "rz"}, {"rz"}, ""},
      {"DSZ", {"port", "2", "speed", "9600", "handshake", "on", "sz", "A.ZIP"},
       {"sz", "--", "A.ZIP"}, ""},
      {"DSZ", {"port", "1", "speed", "2400", "handshake", "on", "sb", "-k", "B.ARC"},
       {"sb", "-k", "--", "B.ARC"}, ""},
      {"DSZ", {"port", "1", "speed", "2400", "handshake", "on", "rb"}, {"rb"}, ""},
      {"DSZ", {"handshake", "on", "sb", "G.LZH"}, {"sb", "--", "G.LZH"}, ""},
      {"DSZ", {"handshake", "on", "rb", "-g"}, {"rb"}, "YMODEM-G is received as YMODEM batch."},
      // A name that looks like an option is still a name.
      {"DSZ", {"handshake", "on", "sz", "-y"}, {"sz", "--", "-y"}, ""},
      {"DSZ", {"handshake", "on", "sz", "a b", "c"}, {"sz", "--", "a b", "c"}, ""},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "Y", "-R", "-F", "NEWS.TXT"},
       {"rx", "-c", "--", "NEWS.TXT"}, ""},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "Y", "-S", "-F", "UP.TXT"},
       {"sx", "-k", "--", "UP.TXT"}, ""},
      {"QMXFER", {"-L", "COM2", "-B", "1200", "-P", "C", "-S", "-F", "UP.TXT"},
       {"sx", "--", "UP.TXT"}, ""},
      {"QMXFER", {"-L", "COM2", "-B", "1200", "-P", "C", "-R", "-F", "-x"},
       {"rx", "-c", "--", "-x"}, ""},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "I", "-S", "-F", "I.DAT"},
       {"sx", "-k", "--", "I.DAT"}, "IMODEM is carried out as 1K XMODEM."},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "I", "-R", "-F", "I.DAT"},
       {"rx", "-c", "--", "I.DAT"}, "IMODEM is carried out as 1K XMODEM."},
  };
  for (const Case& c : cases) {
    const TransferPlan plan = planTransfer(c.program, c.arguments);
    EXPECT_EQ(plan.refusal, "") << c.program << " " << c.arguments.back();
    EXPECT_EQ(plan.lrzsz, c.lrzsz) << c.program << " " << c.arguments.back();
    EXPECT_EQ(plan.notice, c.notice) << c.program << " " << c.arguments.back();
  }
}

TEST(TransferPlan, RefusesWhatItCannotCarryOut) {
  const std::pair<const char*, Words> cases[] = {
      {"TCQB", {"DOS", "FULL", "1"}},
      {"DSZ", {"port", "1", "speed", "2400", "handshake", "on"}},
      {"DSZ", {"handshake", "on", "sz"}},
      {"DSZ", {"handshake", "on", "sb", "-k"}},
      {"DSZ", {"handshake", "on", "rz", "extra"}},
      {"DSZ", {"handshake", "on", "sx", "A"}},
      {"DSZ", {"port"}},
      // The line a receive builds when no name was typed.
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "Y", "-R", "-F"}},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "Y", "-R", "-F", ""}},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "Z", "-R", "-F", "A"}},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "Y", "-F", "A"}},
      {"QMXFER", {"-L", "COM1", "-B", "2400", "-P", "Y", "-R", "-F", "A", "-Q"}},
  };
  for (const auto& [program, arguments] : cases) {
    const TransferPlan plan = planTransfer(program, arguments);
    EXPECT_NE(plan.refusal, "") << program << " " << arguments.size();
    EXPECT_TRUE(plan.lrzsz.empty());
  }
  EXPECT_NE(planTransfer("TCQB", {}).refusal.find("no free implementation"), std::string::npos);
}

// A remote system on a serial line: socat gives it a pty, whose other side is COM1, and runs
// the remote's lrzsz command on it in a directory of its own.
struct SerialRemote : test::TempDir {
  SerialRemote() {
    std::filesystem::create_directory("remote");
    std::filesystem::create_directory("local");
  }
  ~SerialRemote() {
    if (socat_ > 0) {
      ::kill(socat_, SIGTERM);
      ::waitpid(socat_, nullptr, 0);
    }
  }

  void dial(const std::string& remoteCommand) {
    const std::string line = path() + "/line";
    socat_ = test::spawn({"socat", "PTY,link=" + line + ",rawer",
                    "SYSTEM:exec " + remoteCommand + " 2>/dev/null"},
                   path() + "/remote");
    for (int i = 0; i < 2000 && !std::filesystem::exists(line); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    env_.emplace("WRENFOLD_COM1", line.c_str());
    test::openCom1(port, 2400);
  }

  // Runs a transfer program's command line in "local" with the line lent; its wait status.
  int transfer(const std::string& commandLine) {
    LentLine lent(port);
    return test::runTransferProgram(commandLine, path() + "/local", lent);
  }

  Host host{Clock::real()};
  SerialLine& port = host.serial;

 private:
  pid_t socat_ = -1;
  std::optional<test::ScopedEnv> env_;
};

struct Transfer {
  const char* name;
  const char* remote;  // the remote system's lrzsz command
  const char* local;   // the command line the menu builds
  bool download;
  std::size_t size;
};

// Sizes: ZMODEM streams, and moves a megabyte in a fraction of a second. The others wait for
// an answer to every block, and lrzsz on a pseudo-terminal takes some milliseconds for each,
// so they move 64 KB: still every byte value hundreds of times, in a short run.
const Transfer transfers[] = {
    {"ZMODEM download", "sz -q DATA.BIN", "DSZ port 1 speed 2400 handshake on rz ", true, 1 << 20},
    {"ZMODEM upload", "rz -q", "DSZ port 1 speed 2400 handshake on sz DATA.BIN", false, 1 << 20},
    {"YMODEM batch download", "sb -k -q DATA.BIN", "DSZ port 1 speed 2400 handshake on rb ", true,
     64 << 10},
    {"YMODEM batch upload", "rb -q", "DSZ port 1 speed 2400 handshake on sb -k DATA.BIN", false,
     64 << 10},
    {"1K XMODEM download", "sx -k -q DATA.BIN", "QMXFER -L COM1 -B 2400 -P Y -R -F DATA.BIN",
     true, 64 << 10},
    {"1K XMODEM upload", "rx -c -q DATA.BIN", "QMXFER -L COM1 -B 2400 -P Y -S -F DATA.BIN",
     false, 64 << 10},
    {"XMODEM CRC download", "sx -q DATA.BIN", "QMXFER -L COM1 -B 2400 -P C -R -F DATA.BIN", true,
     16 << 10},
    {"IMODEM upload", "rx -c -q DATA.BIN", "QMXFER -L COM1 -B 2400 -P I -S -F DATA.BIN", false,
     16 << 10},
    {"YMODEM-G download", "sb -k -q DATA.BIN", "DSZ handshake on rb -g", true, 16 << 10},
    {"YMODEM-G upload", "rb -q", "DSZ handshake on sb DATA.BIN", false, 16 << 10},
};

class SerialTransfer : public testing::TestWithParam<Transfer> {};

TEST_P(SerialTransfer, CarriesTheFileOverASerialLineByteForByte) {
  const Transfer& t = GetParam();
  SerialRemote remote;
  const std::string data = test::everyByte(t.size);
  test::writeBytes((t.download ? "remote/" : "local/") + std::string("DATA.BIN"), data);
  remote.dial(t.remote);
  const int status = remote.transfer(t.local);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << "\n" << test::fileBytes("local/progress.log");
  const std::string got =
      test::fileBytes((t.download ? "local/" : "remote/") + std::string("DATA.BIN"));
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
  // The program draws the progress itself; lrzsz's own lines never reach the screen.
  const std::string screen = test::fileBytes("local/progress.log");
  EXPECT_NE(screen.find("  File        DATA.BIN\x1b[K"), std::string::npos) << screen;
  for (const char* raw : {"Receiving:", "Sending:", "Bytes received:", "Bytes Sent:"})
    EXPECT_EQ(screen.find(raw), std::string::npos) << raw << "\n" << screen;
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, SerialTransfer, testing::ValuesIn(transfers),
                         test::caseName<testing::TestParamInfo<Transfer>>);

TEST(TransferPrograms, SayWhyNothingWasTransferred) {
  const std::pair<const char*, const char*> cases[] = {
      {"TCQB DOS FULL 1", "TCQB: CIS QUIK B has no free implementation on this system"},
      {"DSZ port 1 speed 2400 handshake on sz MISSING.ZIP", "DSZ: the transfer did not complete"},
      // lrzsz's own words about its failure, shown after the progress.
      {"DSZ port 1 speed 2400 handshake on sz MISSING.ZIP",
       "sz: cannot open MISSING.ZIP: No such file or directory\r\n"},
      {"QMXFER -L COM1 -B 2400 -P Y -R -F ", "QMXFER: no file name given"},
  };
  for (auto [line, said] : cases) {
    SerialRemote remote;
    remote.dial("sleep 30");
    const int status = remote.transfer(line);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << line;
    EXPECT_NE(test::fileBytes("local/progress.log").find(said), std::string::npos)
        << line << "\n" << test::fileBytes("local/progress.log");
  }
}

TEST(TransferPrograms, WithoutLrzszTheyNameWhatIsMissing) {
  SerialRemote remote;
  remote.dial("sleep 30");
  // A PATH that finds the time limit the test puts around the program, and not lrzsz.
  std::filesystem::create_directory("bin");
  std::filesystem::create_symlink("/usr/bin/timeout", "bin/timeout");
  test::ScopedEnv path("PATH", (remote.path() + "/bin").c_str());
  const int status = remote.transfer("DSZ port 1 speed 2400 handshake on rz ");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  EXPECT_NE(
      test::fileBytes("local/progress.log").find("DSZ: cannot run rz: lrzsz is not installed"),
      std::string::npos)
      << test::fileBytes("local/progress.log");
}

}  // namespace
}  // namespace wren
