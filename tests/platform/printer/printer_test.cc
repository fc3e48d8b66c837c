/*
 * Sends raw bytes through a Printer to files, commands, devices and FIFOs and checks what arrives
 * and which error number a failure gives. A job starts with the first write and ends with flush.
 * Files and devices get the bytes during write, while a command gets the whole job at flush, so
 * most tests use the fixture's print, which does both and sees an error from either. Other tests
 * cover how the target is chosen when none is set and how parallel port status bits turn into
 * errors.
 */
#include "platform/printer/printer.h"
#include "platform/printer/stream_job.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "platform/files/files.h"
#include "support/error_of.h"
#include "support/modem_peer.h"
#include "support/session.h"
#include "support/small_disk.h"

namespace wren {
namespace {

// Every byte value once, so nothing on the way may translate or drop one.
std::string allByteValues() {
  std::string bytes;
  // The counter is an int because a char could never reach 256 to end the loop.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

using test::errorOf;

struct PrinterTest : ::testing::Test {
  test::TempDir dir;
  Printer printer;

  std::string file(const std::string& name) const { return dir.path() + "/" + name; }
  // Writes the bytes as one job.
  void print(const std::string& bytes) {
    printer.write(bytes);
    printer.flush();
  }
};

// A directory of stand-in print tools, alone on the PATH while the object lives.
struct PrintTools {
  explicit PrintTools(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_);
  }
  void add(const std::string& name, const std::string& script) {
    const std::string tool = dir_ + "/" + name;
    writeWholeFile(tool, "#!/bin/sh\n" + script);
    // The shell scripts need the execute permission to be found and run as commands.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  }
  // Must stay declared before path, whose initialiser uses its text.
  std::string dir_;
  // Only the stand-ins: the machine's own print tools must not answer.
  test::ScopedEnv path{"PATH", dir_.c_str()};
  // Keeps a printer named in the environment of the machine running the tests out of the choice.
  test::ScopedEnv printer{"PRINTER", nullptr};
};

TEST_F(PrinterTest, TargetComesFromTheCallerThenTheEnvironment) {
  struct Case {
    const char* explicitTarget;
    const char* environment;
    const char* expected;
  };
  const Case cases[] = {
      {"", "/dev/usb/lp0", "/dev/usb/lp0"},
      {"labels.prn", "/dev/usb/lp0", "labels.prn"},
      {"|cat", nullptr, "|cat"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv env("WRENFOLD_PRINTER", c.environment);
    Printer p;
    // An empty string counts as no target set, which leaves the choice to the environment, as the
    // first row shows.
    p.setTarget(c.explicitTarget);
    EXPECT_EQ(p.target(), c.expected) << "set \"" << c.explicitTarget << "\"";
  }
}

// With nothing named, a print is a PDF: to the default queue where `lp` has one, else a file
// in PRINTS. Never printer codes to a spooler that may have no printer behind it.
TEST_F(PrinterTest, UnnamedTargetIsTheDefaultQueueOrAPdfFile) {
  struct Case {
    const char* name;
    bool lp;
    const char* lpstat;  // its script, or nullptr for none
    const char* lpdest;
    const char* expected;
  };
  // A default queue counts only when lp itself is there, and it is known either from what lpstat
  // prints or from LPDEST. The last row has no lpstat at all and still gives "lp:".
  const Case cases[] = {
      {"no print tools", false, nullptr, nullptr, "pdf:PRINTS"},
      {"lpstat with a default but no lp", false, "echo 'system default destination: office'",
       nullptr, "pdf:PRINTS"},
      {"lp with a default queue", true, "echo 'system default destination: office'", nullptr,
       "lp:"},
      {"lp without a default", true, "echo 'no system default destination'", nullptr,
       "pdf:PRINTS"},
      {"lp and a failing lpstat", true, "echo 'lpstat: No destinations added.' >&2; exit 1",
       nullptr, "pdf:PRINTS"},
      {"lp and no lpstat", true, nullptr, nullptr, "pdf:PRINTS"},
      {"lp and LPDEST", true, nullptr, "office", "lp:"},
  };
  test::ScopedEnv env("WRENFOLD_PRINTER", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts with an empty directory, so no tool or received job of the row before can
    // affect it.
    std::filesystem::remove_all(file("tools"));
    PrintTools tools(file("tools"));
    test::ScopedEnv lpdest("LPDEST", c.lpdest);
    const std::string job = file("tools/job.pdf");
    if (c.lp) tools.add("lp", "/bin/cat > '" + job + "'\n");
    if (c.lpstat) tools.add("lpstat", std::string(c.lpstat) + "\n");
    Printer p;
    EXPECT_EQ(p.target(), c.expected);
    EXPECT_TRUE(p.printsAtClose());
    // The job goes where the target says: to the stand-in lp, or a file in PRINTS.
    std::filesystem::remove_all("PRINTS");
    p.write("echoed text\r\n");
    const std::string left = p.flush();
    if (std::string(c.expected) == "lp:") {
      // A job handed to lp leaves no file of its own, so flush has no path to return.
      EXPECT_EQ(left, "");
      EXPECT_EQ(readWholeFile(job).substr(0, 5), "%PDF-");
      EXPECT_FALSE(std::filesystem::exists("PRINTS"));
    } else {
      EXPECT_EQ(left.substr(0, 7), "PRINTS/");
      EXPECT_EQ(readWholeFile(left).substr(0, 5), "%PDF-");
      EXPECT_FALSE(std::filesystem::exists(job));
    }
  }
}

TEST_F(PrinterTest, EnvironmentIsReadWhenAJobBegins) {
  // The fixture's printer already exists here, so a value read once when it was constructed would
  // miss this one.
  test::ScopedEnv env("WRENFOLD_PRINTER", file("from-env.prn").c_str());
  print("label");
  EXPECT_EQ(readWholeFile(file("from-env.prn")), "label");
}

TEST_F(PrinterTest, FileGetsEachWriteAppendedAtOnce) {
  writeWholeFile(file("out.prn"), "before|");
  printer.setTarget(file("out.prn"));
  printer.write("one");
  // Read before flush on purpose: the bytes must be in the file as soon as write returns, after
  // what was there before.
  EXPECT_EQ(readWholeFile(file("out.prn")), "before|one");
  printer.write(allByteValues());
  EXPECT_EQ(readWholeFile(file("out.prn")), "before|one" + allByteValues());
  printer.flush();
  // A second job appends to the same file too, rather than starting it over.
  print("two");
  EXPECT_EQ(readWholeFile(file("out.prn")), "before|one" + allByteValues() + "two");
}

TEST_F(PrinterTest, MissingFileIsCreated) {
  printer.setTarget(file("new.prn"));
  print("x");
  EXPECT_EQ(readWholeFile(file("new.prn")), "x");
}

TEST_F(PrinterTest, FileTargetsThatCannotBeWritten) {
  std::filesystem::create_directory(file("folder"));
  struct Case {
    std::string target;
    int error;
  };
  const Case cases[] = {
      {file("folder"), err::pathFileAccessError},
      {file("no-such-folder/out.prn"), err::pathNotFound},
  };
  for (const Case& c : cases) {
    printer.setTarget(c.target);
    EXPECT_EQ(errorOf([&] { print("x"); }), c.error) << c.target;
  }
}

TEST_F(PrinterTest, FullDiskStopsTheJobAndTheNextJobStartsAfresh) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  printer.setTarget(disk.path() + "/out.prn");
  printer.write("head");
  // Takes up the room left on the disk, so the next write cannot fit. Removing the filler file
  // later frees it again.
  disk.fill();
  EXPECT_EQ(errorOf([&] { printer.write(std::string(8192, 'x')); }), err::diskFull);
  removeFile(disk.path() + "/filler");
  print("next");
  std::string out = readWholeFile(disk.path() + "/out.prn");
  // Part of the x's may have been written before the disk was full, so only the two ends are
  // checked. Without this size check, size() - 4 could wrap round below.
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(out.substr(0, 4), "head");
  EXPECT_EQ(out.substr(out.size() - 4), "next");
}

TEST_F(PrinterTest, CommandGetsTheWholeJobWhenItEnds) {
  printer.setTarget("|cat > " + file("out.bin"));
  printer.write("first ");
  printer.write(allByteValues());
  EXPECT_FALSE(fileExists(file("out.bin"))) << "the command runs once, for the whole job";
  printer.flush();
  EXPECT_EQ(readWholeFile(file("out.bin")), "first " + allByteValues());
  print("second");
  // The command is started anew for this job and its > empties the file, so nothing of the first
  // job remains.
  EXPECT_EQ(readWholeFile(file("out.bin")), "second");
}

TEST_F(PrinterTest, CommandOutputDoesNotReachTheScreen) {
  // Spoolers announce their job on standard output; the command must not inherit ours.
  printer.setTarget("|cat; echo request id is lp-1");
  // A child process inherits descriptor 1 itself, so the descriptor is swapped and not just a C++
  // stream.
  int saved = ::dup(STDOUT_FILENO);
  int sink = ::open(file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(sink, STDOUT_FILENO);
  // The error is kept as a number and checked only after standard output is restored, so a failing
  // print does not leave the test's own messages going into the file.
  int error = errorOf([&] { print("label bytes"); });
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(sink);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(readWholeFile(file("stdout")), "");
}

TEST_F(PrinterTest, CommandThatFailsIsADeviceFault) {
  const std::string big(1 << 20, 'x');  // more than a pipe holds, so an early exit is seen
  struct Case {
    const char* target;
    std::string bytes;
  };
  // The two empty commands need a check by the printer itself, since a shell given nothing to run
  // succeeds. head also exits with 0, so there the fault has to come from the bytes it never took.
  const Case cases[] = {
      {"|false", "label"},
      {"|exit 3", "label"},
      {"|wrenfold-no-such-command", "label"},
      {"|", "label"},
      {"|   ", "label"},
      {"|head -c 10 > /dev/null", big},
      {"|kill -9 $$", big},
  };
  for (const Case& c : cases) {
    printer.setTarget(c.target);
    EXPECT_EQ(errorOf([&] { print(c.bytes); }), err::deviceFault) << c.target;
  }
  // A failed job leaves nothing behind for the next one.
  printer.setTarget("|cat > " + file("after.bin"));
  print("clean");
  EXPECT_EQ(readWholeFile(file("after.bin")), "clean");
}

TEST_F(PrinterTest, CommandErrorOutputIsKeptInTheErrorText) {
  printer.setTarget("|echo paper jam >&2; exit 1");
  // Caught by hand because errorOf gives only the number, and this test needs the text as well.
  try {
    print("label");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::deviceFault);
    EXPECT_NE(std::string(e.what()).find("paper jam"), std::string::npos) << e.what();
  }
}

TEST_F(PrinterTest, CommandThatHangsTimesOut) {
  // The limit has to cover both sending the bytes and waiting for the command to end, so there is
  // one row for each.
  printer.setTimeLimit(100);
  struct Case {
    const char* target;
    std::string bytes;
  };
  const Case cases[] = {
      {"|sleep 30", std::string(1 << 20, 'x')},  // takes no bytes
      {"|cat > /dev/null; sleep 30", "label"},   // takes them and never ends
  };
  for (const Case& c : cases) {
    printer.setTarget(c.target);
    EXPECT_EQ(errorOf([&] { print(c.bytes); }), err::deviceTimeout) << c.target;
  }
}

TEST_F(PrinterTest, CharacterDeviceIsWrittenAsAPrinter) {
  // The null device has no paper or select state to report, yet a job sent to it must succeed.
  printer.setTarget("/dev/null");
  EXPECT_EQ(errorOf([&] { print(allByteValues()); }), 0);
}

TEST_F(PrinterTest, DevicesThatCannotPrint) {
  ASSERT_EQ(::mkfifo(file("fifo").c_str(), 0644), 0);
  struct Case {
    std::string target;
    int error;
  };
  // A full device means out of paper here, while a full disk under an ordinary file is diskFull.
  // For the FIFO, an open that waits would block until a reader came, so the expected error needs
  // one that does not wait.
  const Case cases[] = {
      {"/dev/full", err::outOfPaper},  // "no space" is the printer drivers' paper out
      {"/dev/wrenfold-no-such-printer", err::deviceUnavailable},
      {file("fifo"), err::deviceUnavailable},  // nobody at the other end
  };
  for (const Case& c : cases) {
    printer.setTarget(c.target);
    EXPECT_EQ(errorOf([&] { print("label"); }), c.error) << c.target;
  }
}

struct FifoPrinter : PrinterTest {
  FifoPrinter() {
    ::mkfifo(file("fifo").c_str(), 0644);
    // Opened without blocking, as there is no writer yet. The descriptor keeps a reader present,
    // but nothing is taken out unless a test does so.
    reader = ::open(file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    printer.setTarget(file("fifo"));
  }
  ~FifoPrinter() override {
    if (reader >= 0) ::close(reader);
  }
  int reader = -1;
};

TEST_F(FifoPrinter, BusyDeviceTimesOut) {
  ASSERT_GE(reader, 0);
  printer.setTimeLimit(50);
  // 1 MiB is more than a FIFO holds by default, so with nobody reading the write stalls until the
  // limit ends it.
  EXPECT_EQ(errorOf([&] { print(std::string(1 << 20, 'x')); }), err::deviceTimeout);
}

TEST_F(FifoPrinter, DeviceThatGoesAwayPartWayIsADeviceFault) {
  ASSERT_GE(reader, 0);
  printer.write("first line\r\n");
  char got[64] = {};
  // "first line" and its two line end characters make 12 bytes, which must have arrived without a
  // flush.
  EXPECT_EQ(::read(reader, got, sizeof got), 12);
  ::close(reader);
  // Marks the descriptor as closed, so the destructor does not close it a second time.
  reader = -1;
  // Writing to a FIFO with no reader raises SIGPIPE, which ends the process by default. The job
  // has to turn this into an error instead.
  EXPECT_EQ(errorOf([&] { printer.write("second line\r\n"); }), err::deviceFault);
}

TEST(PrinterStatus, BitsMapToTheClassicErrors) {
  // These three bits are set when all is well, so a cleared LP_PERRORP means an error and a
  // cleared LP_PBUSY means busy. LP_POUTPA is the other way round and is set when paper is out.
  constexpr int ready = LP_PSELECD | LP_PERRORP | LP_PBUSY;
  struct Case {
    int status;
    int error;
  };
  // When several conditions hold, paper out wins over the rest, and not selected wins over the
  // error bit: with both LP_PSELECD and LP_PERRORP cleared the result is deviceTimeout, not
  // deviceFault.
  const Case cases[] = {
      {ready, 0},
      {ready & ~LP_PBUSY, 0},  // busy only: the write waits
      {ready | LP_POUTPA, err::outOfPaper},
      {(ready | LP_POUTPA) & ~LP_PSELECD & ~LP_PERRORP, err::outOfPaper},
      {ready & ~LP_PSELECD, err::deviceTimeout},
      {ready & ~LP_PSELECD & ~LP_PERRORP, err::deviceTimeout},
      {ready & ~LP_PERRORP, err::deviceFault},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorFromPrinterStatus(c.status), c.error) << "status " << c.status;
}

}  // namespace
}  // namespace wren
