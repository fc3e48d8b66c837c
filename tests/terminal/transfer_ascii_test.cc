#include "platform/serial_line.h"
#include "terminal/transfer_ascii.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <variant>

#include "platform/error.h"
#include "platform/files/files.h"
#include "screen/primitives.h"
#include "support/modem_peer.h"
#include "support/session.h"
#include "support/small_disk.h"

namespace wren {
namespace {

// Keys, and chunks the remote side sends: each chunk is waiting whole in the port before the
// program's next look, so the test decides where one chunk ends and the next begins.
class RemoteAndKeys : public KeySource {
 public:
  RemoteAndKeys(test::ModemPeer& peer, SerialLine& port) : peer_(peer), port_(port) {}
  RemoteAndKeys& chunk(const std::string& bytes) {
    items_.emplace_back(bytes);
    return *this;
  }
  RemoteAndKeys& key(Key k) {
    items_.emplace_back(k);
    return *this;
  }
  bool fetch(Keyboard& keyboard, Clock&, double) override {
    if (items_.empty()) throw test::ScriptEnded();
    auto item = items_.front();
    items_.pop_front();
    if (auto* k = std::get_if<Key>(&item)) {
      keyboard.type(*k);
      return true;
    }
    const std::string& bytes = std::get<std::string>(item);
    peer_.send(bytes);
    // The bytes are waited for as long as a busy machine takes to hand them on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (port_.bytesWaiting() < static_cast<int>(bytes.size()) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  }

 private:
  test::ModemPeer& peer_;
  SerialLine& port_;
  std::deque<std::variant<std::string, Key>> items_;
};

std::string fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A call on line in the normal terminal view, the remote side a pty on COM1.
struct AsciiCall : test::Session {
  AsciiCall() {
    test::openCom1(host.serial, 2400);
    host.video.setTextView(1, 24);
    setColour(host, 15, 4);
    host.video.clearScreen();
    host.keySource = &remote;
    terminal.call.duplex = "F";
  }

  // Waits until the remote's bytes are in the port, as they are when a transfer starts while
  // the remote is still talking.
  void remoteSent(const std::string& bytes) {
    modem.send(bytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (host.serial.bytesWaiting() < static_cast<int>(bytes.size()) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int errorOf(void (*transfer)(Terminal&, const std::string&), const std::string& name) {
    try {
      run([&] { transfer(terminal, name); });
    } catch (const PlatformError& e) {
      return e.number();
    }
    return 0;
  }

  test::ModemPeer modem;
  RemoteAndKeys remote{modem, host.serial};
  Terminal terminal{program, {}};
};

TEST(AsciiSend, SendsEveryByteOfCrLfLinesPacedAndShowsTheRemoteMeanwhile) {
  for (const char* duplex : {"F", "H"}) {
    AsciiCall t;
    t.terminal.call.duplex = duplex;
    const std::string text = "LINE ONE\r\nLINE TWO\r\n\x1a";
    writeWholeFile("UP.TXT", text);
    t.remoteSent("Ready\r\n");
    const double start = t.host.clock.timeOfDay();
    EXPECT_EQ(t.errorOf(asciiSend, "UP.TXT"), 0);
    EXPECT_EQ(t.modem.read(text.size()), text) << duplex;
    // 0.01 second before every byte.
    EXPECT_GE(t.host.clock.timeOfDay() - start, 0.01 * static_cast<double>(text.size()) - 1e-6);
    // The remote's text came first, filtered; the echo of each byte in half duplex follows
    // by the terminal's writing rules, so CR and LF each start a line.
    EXPECT_EQ(t.row(1, 1, 5), "Ready");
    if (duplex == std::string("H")) {
      EXPECT_EQ(t.row(2, 1, 8), "LINE ONE");
      EXPECT_EQ(t.row(4, 1, 8), "LINE TWO");
      EXPECT_EQ(t.row(6, 1, 1), "\x1a");
    } else {
      EXPECT_EQ(t.row(2), std::string(80, ' '));
    }
  }
}

TEST(AsciiSend, AFileThatCannotBeOpenedIsAnErrorAndNothingIsSent) {
  AsciiCall t;
  EXPECT_EQ(t.errorOf(asciiSend, "MISSING.TXT"), err::fileNotFound);
  EXPECT_EQ(t.errorOf(asciiSend, ""), err::badFileName);
  EXPECT_EQ(t.modem.read(1, 0.2), "");
}

TEST(AsciiReceive, CapturesFilteredChunksWithALineFeedAfterALoneCarriageReturn) {
  AsciiCall t;
  t.terminal.call.duplex = "H";
  writeWholeFile("CAP.TXT", "old contents that must go");
  t.remote.chunk("Hello\r\n")                 // a line in one chunk: CR only
      .chunk("\r")                            // a lone CR: CR LF
      .chunk("abc\r")                         // CR with other text: no LF
      .chunk("\r\n")                          // CR once the filter took the LF: CR LF
      .chunk("x\by")                          // backspace as byte 29
      .key(Key::character('k'))               // typed keys go to the remote
      .key(keys::pgUp)
      .chunk(std::string("\xff\x00\x7f", 3))     // every other byte as it came
      .chunk("top\fpage")                     // the form feed clears the area first
      .key(keys::esc);
  EXPECT_EQ(t.errorOf(asciiReceive, "CAP.TXT"), 0);
  EXPECT_EQ(fileBytes("CAP.TXT"),
            "Hello\r\r\nabc\r\r\nx\x1dy" + std::string("\xff\x00\x7f", 3) + "toppage");
  EXPECT_EQ(t.modem.read(3), std::string("k\0I", 3));
  // After the form feed only the rest of the chunk stands on the cleared area.
  EXPECT_EQ(t.row(1, 1, 7), "toppage");
  EXPECT_EQ(t.row(2), std::string(80, ' '));
}

TEST(AsciiReceive, EscEndsTheCaptureAndLeavesTheRestInThePort) {
  AsciiCall t;
  t.remote.chunk("first").key(keys::esc);
  EXPECT_EQ(t.errorOf(asciiReceive, "CAP.TXT"), 0);
  t.remoteSent("after");
  EXPECT_EQ(fileBytes("CAP.TXT"), "first");
  EXPECT_EQ(t.host.serial.readWaiting(), "after");
}

TEST(AsciiReceive, NeverTakesOneOfTheProgramsOwnFiles) {
  AsciiCall t;
  const std::string cards(208, 'c');
  writeWholeFile("WREN.WFL", cards);
  writeWholeFile("WREN.PRM", "\"1\",\"T\",\"WREN.WFL\",\"ATV1\",\"\"\r\n");
  const std::string prm = readWholeFile("WREN.PRM");
  for (const char* own : {"wren.wfl", "WREN.WFL", "Wren.Prm", "./WREN.PRM", "macro.prm",
                          "WRENDIAL.TXT", "FW.LOG", "OTHER.BAK", "12-30-00.41"})
    EXPECT_EQ(t.errorOf(asciiReceive, own), err::badFileName) << own;
  EXPECT_EQ(readWholeFile("WREN.WFL"), cards);
  EXPECT_EQ(readWholeFile("WREN.PRM"), prm);
  EXPECT_EQ(listDirectory().size(), 2u);
  // Any other name keeps the capture's rule: emptied and written.
  writeWholeFile("NOTES.TXT", "old");
  t.remote.chunk("new").key(keys::esc);
  EXPECT_EQ(t.errorOf(asciiReceive, "NOTES.TXT"), 0);
  EXPECT_EQ(fileBytes("NOTES.TXT"), "new");
}

TEST(AsciiReceive, FileFaultsAreErrorsOfTheirOwnNumber) {
  {
    AsciiCall t;
    EXPECT_EQ(t.errorOf(asciiReceive, ""), err::badFileName);
    EXPECT_EQ(t.errorOf(asciiReceive, "no/such/dir/CAP.TXT"), err::fileNotFound);
  }
  AsciiCall t;
  test::SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs for a full disk";
  const std::string name = disk.path() + "/CAP.TXT";
  t.remote.chunk(std::string(1000, 'x'));
  disk.fill();
  EXPECT_EQ(t.errorOf(asciiReceive, name), err::diskFull);

  AsciiCall readOnly;
  test::SmallDisk locked(64 * 1024);
  ASSERT_TRUE(locked.mounted());
  if (!locked.makeReadOnly()) GTEST_SKIP() << "cannot remount read-only";
  EXPECT_EQ(readOnly.errorOf(asciiReceive, locked.path() + "/CAP.TXT"), err::permissionDenied);
}

}  // namespace
}  // namespace wren
