/*
 * Runs a dial-in menu system on a second thread and calls it through the modem from the test's own
 * thread, checking the bytes that come back. A call sees the connect report first and then the
 * menu, whose prompt "Choice: " marks the point where the next key is sent. Log lines cross from
 * the serving thread to the test, so they pass through one mutex.
 */
#include "remote/remote_system.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/files/files.h"
#include "support/modem_call.h"

namespace wren {
namespace {

const std::string connect2400 = "\r\nCONNECT 2400\r\n";

// The system serving on a thread of its own while a test calls it through the built-in modem.
struct CalledSystem {
  explicit CalledSystem(RemoteOptions options) : system(options) {
    system.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> guard(lock);
      logged += line + "\n";
    };
    // The thread starts last, since the log callback may run on it as soon as serving begins; the
    // lock and the string it uses are built before this body is entered.
    thread = std::thread([this] { system.run(); });
  }
  ~CalledSystem() {
    // Stopping comes before joining, or join would wait for a run that goes on; joining here also
    // ends the thread's use of the members before they are destroyed.
    system.stop();
    thread.join();
  }
  std::string log() {
    std::lock_guard<std::mutex> guard(lock);
    return logged;
  }
  std::string dial() { return "ATDT127.0.0.1:" + std::to_string(system.port()) + "\r"; }

  RemoteSystem system;
  std::mutex lock;
  std::string logged;
  std::thread thread;
};

TEST(RemoteSystem, MenuEchoLongTextFileAndGoodbye) {
  for (bool telnet : {true, false}) {
    SCOPED_TRACE(telnet ? "telnet" : "raw");
    test::ModemCall call;
    std::string file;
    // The file holds each byte value once, zero and 255 included, so a changed, dropped or doubled
    // byte breaks the match later on.
    for (int b = 0; b < 256; ++b) file += static_cast<char>(b);
    writeWholeFile("send.bin", file);
    CalledSystem remote({0, telnet, call.dir.path() + "/send.bin"});
    EXPECT_EQ(call.command(remote.dial(), connect2400), connect2400);
    const std::string greeting = call.receiveUntil("Choice: ");
    EXPECT_NE(greeting.find("Welcome to the Wrenfold demo system."), std::string::npos);
    EXPECT_NE(greeting.find("  E  Echo what you type"), std::string::npos);
    EXPECT_NE(greeting.find("  G  Goodbye (hang up)"), std::string::npos);
    // What the telnet negotiation sent is not in the data.
    EXPECT_EQ(greeting.find('\xff'), std::string::npos);

    call.port.write("e");
    call.receiveUntil("returns to the menu.\r\n");
    // Byte 255 introduces commands in telnet and must be doubled there to pass as data; the caller
    // has to get a single one back in both modes.
    call.port.write("hello \xff there");
    EXPECT_EQ(call.receiveUntil("there"), "hello \xff there");
    call.port.write("\x18");
    EXPECT_NE(call.receiveUntil("Choice: ").find("  L  A long text"), std::string::npos);

    call.port.write("L");
    const std::string text = call.receiveUntil("Choice: ");
    EXPECT_NE(text.find(longRemoteText()), std::string::npos);

    call.port.write("f");
    const std::string sent = call.receiveUntil("--- end of file ---\r\n");
    EXPECT_NE(sent.find(file), std::string::npos);
    call.receiveUntil("Choice: ");

    // Any other key, Enter among them, shows the menu again.
    call.port.write("\r");
    EXPECT_NE(call.receiveUntil("Choice: ").find("  F  Send a file\r\n"), std::string::npos);
    call.port.write("G");
    EXPECT_EQ(call.receiveUntil("\r\nNO CARRIER\r\n"), "G\r\nGoodbye.\r\n\r\nNO CARRIER\r\n");
    EXPECT_FALSE(call.port.carrier());
    call.quiet(0.1);
    EXPECT_EQ(remote.log(), "call 1 connected\ncall 1 ended\n");
  }
}

TEST(RemoteSystem, CommandsAddedToTheTableAndSeveralCallers) {
  test::ModemCall first;
  test::ModemCall second;
  CalledSystem remote({});
  remote.system.addCommand({'t', "Time of day", [](RemoteSession& s) {
                              s.send("\r\nIt is noon.\r\n");
                              s.showMenu();
                            }});
  // The table already has a G for goodbye; the menu text and the reply below show that the added
  // entry takes its place.
  remote.system.addCommand({'g', "Go away", [](RemoteSession& s) {
                              s.send("\r\nBye now.\r\n");
                              s.hangUp();
                            }});
  first.command(remote.dial(), connect2400);
  second.command(remote.dial(), connect2400);
  EXPECT_NE(first.receiveUntil("Choice: ").find("  T  Time of day\r\n"), std::string::npos);
  EXPECT_NE(second.receiveUntil("Choice: ").find("  G  Go away\r\n"), std::string::npos);
  second.port.write("t");
  // Sixteen characters: the echoed t, a line end, the text and a line end, 1 + 2 + 11 + 2.
  EXPECT_EQ(second.receiveUntil("Choice: ").substr(0, 16), "t\r\nIt is noon.\r\n");
  first.port.write("g");
  EXPECT_EQ(first.receiveUntil("\r\nNO CARRIER\r\n"), "g\r\nBye now.\r\n\r\nNO CARRIER\r\n");
  EXPECT_TRUE(second.port.carrier());
}

}  // namespace
}  // namespace wren
