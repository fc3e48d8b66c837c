// The built-in modem behind the serial port, calling systems on the loopback network.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/line/builtin_modem.h"
#include "platform/line/port_description.h"
#include "platform/line/serial.h"
#include "platform/line/telnet.h"
#include "support/loopback_server.h"
#include "support/modem_call.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Every byte value, twice over, and runs of 255 as telnet must double them.
std::string binaryBlob() {
  std::string out;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 256; ++b) out += static_cast<char>(b);
  return out + "\xff\xff\xff";
}

std::string doubledIac(const std::string& data) {
  std::string out;
  for (char c : data) {
    out += c;
    if (c == '\xff') out += c;
  }
  return out;
}

const std::string connect2400 = "\r\nCONNECT 2400\r\n";
const std::string ok = "\r\nOK\r\n";
const std::string noCarrier = "\r\nNO CARRIER\r\n";

using test::ModemCall;

TEST(BuiltInModem, TelnetCallCarriesEveryByteBothWays) {
  constexpr int IAC = 255, DO = 253, WILL = 251;
  std::string replies, fromProgram;
  const std::string blob = binaryBlob();
  test::LoopbackServer server([&](test::Connection& c) {
    c.send(bytes({IAC, DO, 0, IAC, WILL, 0, IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 24}));
    replies = c.read(15);
    c.send("Welcome\r\n" + doubledIac(blob));
    fromProgram = c.read(doubledIac(blob).size());
    c.send("bye");
  });
  ModemCall call;
  call.writePhoneBook("555-0190  127.0.0.1:" + std::to_string(server.port()) + "\n");
  EXPECT_EQ(call.command("ATDT(555) 0190\r", connect2400), connect2400);
  EXPECT_TRUE(call.port.carrier());
  EXPECT_EQ(call.receiveUntil(blob), "Welcome\r\n" + blob);
  call.port.write(blob);
  EXPECT_EQ(call.receiveUntil(noCarrier), "bye" + noCarrier);
  EXPECT_FALSE(call.port.carrier());
  ASSERT_TRUE(server.waitFinished());
  EXPECT_EQ(replies, bytes({IAC, WILL, 0, IAC, DO, 0, IAC, DO, 1, IAC, DO, 3, IAC, WILL, 24}));
  EXPECT_EQ(fromProgram, doubledIac(blob));
}

// A telnet server asking at once for the terminal type and size, as telnetd does.
TEST(BuiltInModem, TelnetToldTheTerminalTypeOfTheEntryOrTheSetting) {
  constexpr int IAC = 255, DO = 253, WILL = 251, SB = 250, SE = 240;
  struct Case {
    const char* what;
    const char* entryWord;
    bool ansiSetting;
    const char* type;
  };
  for (const Case c : {Case{"glyph mode", "", false, "DUMB"},
                       Case{"the entry says ansi", " ansi", false, "ANSI"},
                       Case{"the terminal set to ANSI", "", true, "ANSI"}}) {
    SCOPED_TRACE(c.what);
    std::string replies;
    const std::string wanted = bytes({IAC, WILL, 24, IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC,
                                      SE, IAC, SB, 24, 0}) +
                               c.type + bytes({IAC, SE});
    test::LoopbackServer server([&](test::Connection& conn) {
      conn.send(bytes({IAC, DO, 24, IAC, DO, 31, IAC, SB, 24, 1, IAC, SE}));
      replies = conn.read(wanted.size());
      conn.send("bye");
    });
    ModemCall call;
    call.writePhoneBook("555-0190  127.0.0.1:" + std::to_string(server.port()) + " telnet" +
                        c.entryWord + "\n");
    call.port.setAnsiTerminal(c.ansiSetting);
    EXPECT_EQ(call.command("ATDT5550190\r", connect2400), connect2400);
    EXPECT_EQ(call.port.callAsksForAnsi(), std::string(c.entryWord) == " ansi");
    call.receiveUntil(noCarrier);
    ASSERT_TRUE(server.waitFinished());
    EXPECT_EQ(replies, wanted);
  }
}

TEST(BuiltInModem, DialStringsThatReachTheServer) {
  test::LoopbackServer server([](test::Connection& c) {
    c.send("hi\r\n");
    c.waitForHangUp();
  });
  const std::string port = std::to_string(server.port());
  const std::string dials[] = {"ATDT5550190\r", "atdp 555 0190\r", "ATDT18005550100\r",
                               "ATD T 127.0.0.1:" + port + "\r", "ATDTlocalhost:" + port + "\r",
                               "ATDTLOCALHOST:" + port + "\r"};
  int calls = 0;
  for (const std::string& dial : dials) {
    SCOPED_TRACE(dial);
    {
      ModemCall call;
      call.writePhoneBook("# systems\n555-0190 127.0.0.1:" + port + "\n1 (800) 555-0100 localhost:" +
                     port + " raw\n");
      EXPECT_EQ(call.command(dial, connect2400), connect2400);
      EXPECT_TRUE(call.port.carrier());
      EXPECT_EQ(call.receiveUntil("hi\r\n"), "hi\r\n");
      // The port goes with the program: the remote sees the call end.
    }
    ASSERT_TRUE(server.waitFinished(++calls));
  }
  EXPECT_EQ(server.accepted(), calls);
}

TEST(BuiltInModem, CallsThatDoNotConnect) {
  const std::string closed = std::to_string(test::LoopbackServer::closedPort());
  struct Case {
    std::string dial, result;
  };
  const Case cases[] = {
      {"ATDT127.0.0.1:" + closed + "\r", "\r\nBUSY\r\n"},
      {"ATDTlocalhost:" + closed + "\r", "\r\nBUSY\r\n"},
      {"ATDT5550191\r", "\r\nBUSY\r\n"},  // the phone book's entry for the closed port
      {"ATDTnowhere.invalid\r", noCarrier},
      {"ATDTbbs.nowhere.invalid:2323\r", noCarrier},
      {"ATDT5550192\r", noCarrier},  // an entry for a name that never resolves
      {"ATDT555-9999\r", noCarrier},  // a voice number
      {"ATDP;rm -rf /\r", noCarrier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dial);
    ModemCall call;
    call.writePhoneBook("5550191 127.0.0.1:" + closed + "\n5550192 x.invalid\n");
    EXPECT_EQ(call.command(c.dial, c.result), c.result);
    EXPECT_FALSE(call.port.carrier());
    // The modem takes commands again.
    EXPECT_EQ(call.command("AT\r"), ok);
  }
}

TEST(BuiltInModem, ResultComesApartFromTheEchoAndAByteAbortsTheCall) {
  test::LoopbackServer server([](test::Connection& c) { c.waitForHangUp(); });
  ModemCall call;
  // A dial delay far longer than the test takes, however slowly a busy machine runs it: the
  // byte below ends the call long before.
  call.command("ATE1S13=30\r");
  const std::string dial = "ATDT127.0.0.1:" + std::to_string(server.port()) + "\r";
  call.port.write(dial);
  // The connection is made at once, but only the echo is there to read.
  EXPECT_TRUE(server.waitAccepted());
  EXPECT_EQ(call.quiet(0.5), dial);
  EXPECT_EQ(server.accepted(), 1);
  EXPECT_FALSE(call.port.carrier());
  call.port.write("x");
  EXPECT_EQ(call.port.readWaiting(), noCarrier);
  EXPECT_TRUE(server.waitFinished());
  EXPECT_EQ(call.quiet(2), "");
  EXPECT_FALSE(call.port.carrier());
}

TEST(BuiltInModem, EscapeKeepsTheCallUntilHangUp) {
  bool hungUp = false;
  test::LoopbackServer server([&](test::Connection& c) {
    for (;;) {
      std::string got = c.read(1, 10);
      if (got.empty()) break;
      c.send(got);
    }
    hungUp = true;
  });
  ModemCall call;
  call.command("ATS12=10\r");  // a guard time of 0.2 seconds
  call.command("ATDT127.0.0.1:" + std::to_string(server.port()) + "\r", connect2400);
  call.port.write("ping");
  std::string seen = call.receiveUntil("ping");
  call.quiet(0.3);
  call.port.write("+++");
  seen += call.receiveUntil(ok);
  EXPECT_TRUE(call.port.carrier());
  seen += call.command("ATO\r", connect2400);
  call.port.write("pong");
  seen += call.receiveUntil("pong");
  EXPECT_EQ(seen, "ping+++" + ok + connect2400 + "pong");
  call.quiet(0.3);
  call.port.write("+++");
  EXPECT_EQ(call.receiveUntil(ok), "+++" + ok);
  EXPECT_EQ(call.command("ATH0\r", ok), ok);
  EXPECT_FALSE(call.port.carrier());
  ASSERT_TRUE(server.waitFinished());
  EXPECT_TRUE(hungUp);
}

TEST(BuiltInModem, EscapeFromTheRemoteIsOnlyData) {
  const std::string data = "+++ATH0\r+++";
  test::LoopbackServer server([&](test::Connection& c) {
    ::poll(nullptr, 0, 300);
    c.send("+++");
    ::poll(nullptr, 0, 500);
    c.send("ATH0\r+++");
    c.waitForHangUp();
  });
  ModemCall call;
  call.command("ATS12=10\r");
  call.command("ATDT127.0.0.1:" + std::to_string(server.port()) + "\r", connect2400);
  EXPECT_EQ(call.receiveUntil(data), data);
  EXPECT_EQ(call.quiet(0.5), "");
  EXPECT_TRUE(call.port.carrier());
}

TEST(BuiltInModem, TheRemoteEndingTheCallDropsCarrier) {
  struct Case {
    const char* what;
    bool reset;
    std::string sent, expected;
  };
  const Case cases[] = {
      {"an orderly close after data", false, "goodbye\r\n", "goodbye\r\n" + noCarrier},
      {"a reset", true, "", noCarrier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::LoopbackServer server([&](test::Connection& peer) {
      peer.send(c.sent);
      ::poll(nullptr, 0, 200);
      if (c.reset) peer.reset();
    });
    ModemCall call;
    call.command("ATDT127.0.0.1:" + std::to_string(server.port()) + "\r", connect2400);
    EXPECT_EQ(call.receiveUntil(noCarrier), c.expected);
    EXPECT_FALSE(call.port.carrier());
    EXPECT_EQ(call.command("ATO\r", noCarrier), noCarrier);
  }
}

TEST(BuiltInModem, ReopeningThePortKeepsTheCall) {
  test::LoopbackServer server([](test::Connection& c) {
    c.send("first");
    std::string got = c.read(4);
    c.send(got);
    c.waitForHangUp();
  });
  ModemCall call;
  call.command("ATDT127.0.0.1:" + std::to_string(server.port()) + "\r", connect2400);
  call.port.close();
  EXPECT_FALSE(call.port.carrier());
  call.port.open(parsePortDescription("COM1:9600,E,7,1,CS5000,CD,DS"));
  EXPECT_TRUE(call.port.carrier());
  EXPECT_EQ(call.receiveUntil("first"), "first");
  call.port.write("ping");
  EXPECT_EQ(call.receiveUntil("ping"), "ping");
}

TEST(BuiltInModem, AFloodArrivesWholeInOrderAndTheBufferStaysBounded) {
  // A smaller volume than the benchmark's, read by a program that is slow to come back.
  constexpr std::size_t total = 16 << 20;
  auto byteAt = [](std::size_t i) { return static_cast<char>((i * 7 + i / 251) & 0xff); };
  test::LoopbackServer server([&](test::Connection& c) {
    std::string chunk(1 << 20, '\0');
    for (std::size_t sent = 0; sent < total; sent += chunk.size()) {
      for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = byteAt(sent + i);
      c.send(chunk);
    }
    c.waitForHangUp(30);
  });
  ModemCall call;
  call.writePhoneBook("1 127.0.0.1:" + std::to_string(server.port()) + " raw\n");
  call.command("ATDT1\r", connect2400);
  std::size_t received = 0, largest = 0, wrong = 0;
  auto check = [&](const std::string& got) {
    for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != byteAt(received + i);
    received += got.size();
  };
  // What came in the same read as CONNECT.
  check(call.quiet(0));
  const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
  while (received < total && SteadyClock::now() < deadline) {
    // Busy drawing: the line waits meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    call.port.waitLine(0.05);
    largest = std::max<std::size_t>(largest, static_cast<std::size_t>(call.port.bytesWaiting()));
    check(call.port.readWaiting());
  }
  EXPECT_EQ(received, total);
  EXPECT_EQ(wrong, 0u);
  EXPECT_LE(largest, BuiltInModem::receiveLimit);
  EXPECT_TRUE(call.port.carrier());
}

TEST(BuiltInModem, TheHostsWaitWakesForTheLineAndSleepsOnAQuietOne) {
  test::LoopbackServer server([](test::Connection& c) {
    ::poll(nullptr, 0, 400);
    c.send("x");
    c.waitForHangUp();
  });
  test::TempDir dir;
  test::ScopedEnv builtIn("WRENFOLD_COM1", nullptr);
  Host host(Clock::real());
  host.serial.open(parsePortDescription("COM1:2400,N,8,1,CS5000,CD,DS"));
  host.serial.write("ATE0S13=0DT127.0.0.1:" + std::to_string(server.port()) + "\r");
  EXPECT_EQ(host.waitForKeyOrLine(5), Host::Woke::line);
  // The echo comes alone; the result follows once the echo was read, however soon it is due.
  EXPECT_EQ(host.serial.readWaiting(), "ATE0S13=0DT127.0.0.1:" + std::to_string(server.port()) + "\r");
  EXPECT_EQ(host.waitForKeyOrLine(5), Host::Woke::line);
  EXPECT_EQ(host.serial.readWaiting(), connect2400);
  // A remote that accepts and says nothing: the call simply waits, with carrier.
  EXPECT_EQ(host.waitForKeyOrLine(0.1), Host::Woke::time);
  EXPECT_TRUE(host.serial.carrier());
  EXPECT_EQ(host.waitForKeyOrLine(5), Host::Woke::line);
  EXPECT_EQ(host.serial.readWaiting(), "x");
  // A pause takes in what comes meanwhile.
  host.pause(0.05);
  EXPECT_EQ(host.serial.bytesWaiting(), 0);
}

TEST(BuiltInModem, AWaitWakesForWhatAWriteOrALookAtCarrierTookIn) {
  // The modem answers a command within the write itself, and a look at carrier reads the
  // socket: in both cases nothing is left on a descriptor, so only watch() can send a waiter
  // back for what now waits in the port.
  // The remote speaks only when asked, so that nothing it says comes in with CONNECT.
  test::LoopbackServer server([](test::Connection& c) {
    if (c.read(1) == "?") c.send("hello");
    c.waitForHangUp();
  });
  ModemCall call;
  std::vector<pollfd> fds;
  call.port.write("AT\r");
  EXPECT_EQ(call.port.watch(fds), 0.0);
  EXPECT_TRUE(call.port.serviceWake());
  // Once seen, the quiet line is slept on again.
  fds.clear();
  EXPECT_GT(call.port.watch(fds), 1.0);
  EXPECT_EQ(call.port.readWaiting(), ok);

  EXPECT_EQ(call.command("ATDT127.0.0.1:" + std::to_string(server.port()) + "\r", connect2400),
            connect2400);
  call.port.write("?");
  const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
  double due = 1;
  while (SteadyClock::now() < deadline) {
    ASSERT_TRUE(call.port.carrier());
    fds.clear();
    if ((due = call.port.watch(fds)) == 0) break;
    ::poll(fds.data(), fds.size(), 1);
  }
  EXPECT_EQ(due, 0.0);
  EXPECT_EQ(call.receiveUntil("hello"), "hello");
}

TEST(BuiltInModem, ASimulatedClockTimesTheCall) {
  // A scripted session's clock moves the modem's timers: a voice number rings for the tone
  // dial's five seconds, and the result waits in the port through the pause.
  test::Session s;
  test::ScopedEnv builtIn("WRENFOLD_COM1", nullptr);
  s.host.serial.open(parsePortDescription("COM1:1200,N,8,1,CS5000,CD,DS"));
  s.host.serial.write("ATDT555-9999\r");
  s.host.pause(4.9);
  EXPECT_EQ(s.host.serial.readWaiting(), "ATDT555-9999\r");
  s.host.pause(0.2);
  EXPECT_EQ(s.host.serial.readWaiting(), noCarrier);
}

TEST(HostDeviceLine, AHungUpDeviceIsNoLongerWaitedOn) {
  test::ModemPeer peer;
  SerialPort port;
  port.open(parsePortDescription("COM1:1200,N,8,1,CS5000,CD,DS"));
  std::vector<pollfd> fds;
  port.watch(fds);
  EXPECT_EQ(fds.size(), 1u);
  peer.send("OK");
  EXPECT_TRUE(port.waitLine(1));
  EXPECT_EQ(port.readWaiting(), "OK");
  peer.hangUp();
  // The hang-up is news once; after that a wait sleeps rather than waking again and again.
  EXPECT_TRUE(port.service());
  EXPECT_FALSE(port.service());
  fds.clear();
  port.watch(fds);
  EXPECT_TRUE(fds.empty());
  EXPECT_FALSE(port.carrier());
  try {
    port.write("ATH0\r");
    ADD_FAILURE() << "a write to a device that is gone succeeded";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), err::deviceIoError);
  }
}

TEST(HostDeviceLine, TheHostsWaitWakesForTheDevice) {
  test::ModemPeer peer;
  Host host(Clock::real());
  host.serial.open(parsePortDescription("COM1:1200,N,8,1,CS5000,CD,DS"));
  std::thread later([&] {
    ::poll(nullptr, 0, 200);
    peer.send("RING");
  });
  EXPECT_EQ(host.waitForKeyOrLine(5), Host::Woke::line);
  later.join();
  EXPECT_EQ(host.serial.readWaiting(), "RING");
}

}  // namespace
}  // namespace wren
