/*
 * Checks the serial port against a pty whose far side the test plays as the modem. A description
 * such as COM1:1200,N,8,1 is parsed and handed to open(), which finds the device through the
 * WRENFOLD_COM variable of that port; a ModemPeer sets this variable while it lives, so it has to
 * exist before the port is opened. The tests then follow bytes both ways, the carrier, timeouts
 * and the error number for each kind of failure. The last ones send commands through sendToModem,
 * which spends simulated time on each byte.
 */
#include "platform/line/serial.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/modem.h"
#include "platform/error.h"
#include "platform/line/port_description.h"
#include "support/error_of.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

using test::errorOf;

const std::string cardFileLine = "COM1:1200,N,8,1,CS5000,CD,DS";

class SerialOnPty : public ::testing::Test {
 protected:
  void open(const std::string& description = cardFileLine) {
    port.open(parsePortDescription(description));
  }

  // Declared before port, so it is made first and outlives it: the port closes while the far side
  // still exists.
  test::ModemPeer peer;
  SerialPort port;
};

TEST_F(SerialOnPty, OpensTheNamedDeviceWithItsLineSettings) {
  open("COM1:2400,N,8,2,CS5000,CD,DS");
  ASSERT_TRUE(port.isOpen());
  EXPECT_EQ(port.deviceName(), peer.devicePath());
  // A pty keeps speed and stop bits; it always frames 8 bits without parity itself.
  ::termios t = peer.lineSettings();
  // CSTOPB follows from the 2 in the description. CLOCAL keeps the terminal driver from waiting
  // for a carrier signal, and with ICANON and ECHO off, bytes arrive without waiting for a line
  // end and are not sent back to the modem.
  EXPECT_EQ(::cfgetospeed(&t), speed_t(B2400));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(SerialOnPty, CarriesEveryByteValueBothWays) {
  open();
  std::string all;
  // All 256 values include CR, LF, NUL and the flow-control and interrupt characters, which a
  // terminal in its usual mode would translate or swallow.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  port.write(all);
  EXPECT_EQ(peer.read(all.size()), all);

  // Nothing of what was written may come back as input.
  EXPECT_EQ(port.bytesWaiting(), 0);
  peer.send(all);
  // Asking for the count does not use up the bytes; readWaiting() takes them all.
  EXPECT_EQ(port.bytesWaiting(), 256);
  EXPECT_EQ(port.readWaiting(), all);
  EXPECT_EQ(port.bytesWaiting(), 0);
  EXPECT_EQ(port.readWaiting(), "");
}

TEST_F(SerialOnPty, KeepsWhatArrivesUntilItIsRead) {
  open();
  // Replies that come while the program is busy elsewhere pile up in order.
  peer.send("\r\nCON");
  EXPECT_EQ(port.bytesWaiting(), 5);
  peer.send("NECT 1200\r\n");
  const std::string screenful(3000, 'x');
  peer.send(screenful);
  const std::string whole = "\r\nCONNECT 1200\r\n" + screenful;
  // 16 bytes of reply and 3000 of text make 3016. The first five were already counted above and
  // must neither be lost nor counted twice.
  EXPECT_EQ(port.bytesWaiting(), static_cast<int>(whole.size()));
  EXPECT_EQ(port.readWaiting(), whole);
}

TEST_F(SerialOnPty, ReopeningStartsWithAnEmptyBuffer) {
  open();
  peer.send("OK\r\n");
  ASSERT_EQ(port.bytesWaiting(), 4);
  // The first four bytes have been counted by the port, while these have not been looked at yet.
  // Reopening must drop both kinds.
  peer.send("more");
  // The port is still open here: open() on an open port starts over without a close() before it.
  open("COM1:2400,E,7,1,CS5000,CD,DS");
  EXPECT_EQ(port.bytesWaiting(), 0);
  port.write("AT\r");
  EXPECT_EQ(peer.read(3), "AT\r");
}

TEST_F(SerialOnPty, CarrierWhileTheOtherSideIsOpen) {
  open();
  EXPECT_TRUE(port.carrier());
  // Carrier is the state of the line, not something read from the modem's text.
  peer.send("NO CARRIER");
  EXPECT_TRUE(port.carrier());
  peer.hangUp();
  EXPECT_FALSE(port.carrier());
  // A dead line has nothing waiting and is no error to read; writing to it is.
  EXPECT_EQ(port.bytesWaiting(), 0);
  EXPECT_EQ(port.readWaiting(), "");
  EXPECT_EQ(errorOf([&] { port.write("ATH0\r"); }), err::deviceIoError);
  port.close();
  EXPECT_FALSE(port.carrier());
}

TEST_F(SerialOnPty, WriteTimesOutWhenTheLineTakesNoMore) {
  // The description asks for CS100 where the other tests have CS5000, so the wait for the full
  // line is short.
  open("COM1:9600,N,8,1,CS100");
  // Nobody reads the modem's side, so the pty fills up and stops taking bytes.
  const std::string flood(8 << 20, 'x');
  EXPECT_EQ(errorOf([&] { port.write(flood); }), err::deviceTimeout);
  // A timeout leaves the port open, so the caller can go on using it or close it.
  EXPECT_TRUE(port.isOpen());
}

TEST(SerialPortClosed, ReadsAndWritesAreBadFileNumber) {
  SerialPort port;
  EXPECT_EQ(errorOf([&] { port.write("ATZ\r"); }), err::badFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { port.bytesWaiting(); }), err::badFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { port.readWaiting(); }), err::badFileNameOrNumber);
  // Asking for the carrier of a closed port is no error, unlike reading or writing. Closing it
  // again is harmless too.
  EXPECT_FALSE(port.carrier());
  port.close();
  port.close();
  EXPECT_FALSE(port.isOpen());

  // From here on the port has been open once; after closing it must fail just as one that was not
  // opened before.
  test::ModemPeer peer;
  port.open(parsePortDescription(cardFileLine));
  port.close();
  port.close();
  EXPECT_EQ(errorOf([&] { port.write("ATZ\r"); }), err::badFileNameOrNumber);
}

TEST(SerialPortOpen, DevicesThatAreNotThere) {
  test::TempDir dir;
  { std::ofstream("plain.txt") << "not a line"; }
  std::filesystem::create_directory("folder");
  // TempDir makes its directory the current one, so the relative names above and these full paths
  // mean the same files. The strings must outlive the table, which keeps pointers into them.
  const std::string plain = dir.path() + "/plain.txt";
  const std::string folder = dir.path() + "/folder";
  struct Case {
    const char* label;
    const char* device;
    int error;
  };
  const Case cases[] = {
      {"none", "none", err::deviceUnavailable},
      {"None", "None", err::deviceUnavailable},
      {"named empty", "", err::deviceUnavailable},
      {"missing path", "/nonexistent/ttyS9", err::deviceUnavailable},
      {"plain file", plain.c_str(), err::deviceUnavailable},
      {"directory", folder.c_str(), err::pathFileAccessError},
  };
  for (const Case& c : cases) {
    test::ScopedEnv env("WRENFOLD_COM1", c.device);
    SerialPort port;
    EXPECT_EQ(errorOf([&] { port.open(parsePortDescription(cardFileLine)); }), c.error)
        << c.label;
    EXPECT_FALSE(port.isOpen()) << c.label;
  }
}

TEST(SerialPortOpen, FailuresOfTheHostDevice) {
  struct Case {
    int errnoValue, error;
  };
  // Refused access and an input/output error keep numbers of their own; a device that is absent,
  // busy or no terminal counts as unavailable.
  const Case cases[] = {{ENOENT, err::deviceUnavailable}, {ENXIO, err::deviceUnavailable},
                        {ENODEV, err::deviceUnavailable}, {ENOTTY, err::deviceUnavailable},
                        {EBUSY, err::deviceUnavailable},  {EACCES, err::permissionDenied},
                        {EPERM, err::permissionDenied},   {EIO, err::deviceIoError}};
  for (const Case& c : cases) EXPECT_EQ(deviceErrorNumber(c.errnoValue), c.error) << c.errnoValue;
}

TEST(SerialPortOpen, WhatEachPortIs) {
  std::string path;
  {
    // Unset and empty differ: without the variable the port has the built-in modem, while an empty
    // value means no line, as "none" does in either case.
    test::ScopedEnv unset("WRENFOLD_COM1", nullptr);
    EXPECT_EQ(SerialPort::lineFor(1, &path), SerialPort::Line::builtInModem);
  }
  for (const char* none : {"none", "NONE", ""}) {
    test::ScopedEnv env("WRENFOLD_COM2", none);
    EXPECT_EQ(SerialPort::lineFor(2, &path), SerialPort::Line::none) << none;
  }
  test::ScopedEnv device("WRENFOLD_COM2", "/dev/ttyUSB0");
  EXPECT_EQ(SerialPort::lineFor(2, &path), SerialPort::Line::device);
  EXPECT_EQ(path, "/dev/ttyUSB0");
}

TEST(SerialPortOpen, EachPortHasItsOwnDevice) {
  test::ScopedEnv noFirst("WRENFOLD_COM1", "none");
  test::ModemPeer second(2);
  SerialPort port;
  EXPECT_EQ(errorOf([&] { port.open(parsePortDescription(cardFileLine)); }),
            err::deviceUnavailable);
  port.open(parsePortDescription("COM2:1200,N,8,1,CS5000,CD,DS"));
  EXPECT_EQ(port.deviceName(), second.devicePath());
  // The port is open on COM2 at this point. Both descriptions are refused, and afterwards the port
  // is closed rather than left on its former line.
  EXPECT_EQ(errorOf([&] { port.open(PortDescription{3}); }), err::badFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { port.open(PortDescription{2, 1234}); }), err::badFileNameOrNumber);
  EXPECT_FALSE(port.isOpen());
}

TEST(SendToModem, PacesEachByteOnTheSimulatedClock) {
  test::Session s;
  test::ModemPeer peer;
  s.host.serial.open(parsePortDescription(cardFileLine));
  const double start = s.host.clock.timeOfDay();
  const std::string command = "ATDP5551234\r";
  sendToModem(s.host, command);
  EXPECT_EQ(peer.read(command.size()), command);
  // Twelve bytes at 0.01 s each make 0.12 s. The step does not come from the line speed: ten bits
  // at 1200 baud would take about 0.0083 s. The clock is simulated, so the comparison can be this
  // tight.
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 0.01 * static_cast<double>(command.size()), 1e-9);
}

TEST(SendToModem, AClosedPortIsAnError) {
  test::Session s;
  EXPECT_EQ(errorOf([&] { sendToModem(s.host, "ATH0\r"); }), err::badFileNameOrNumber);
}

}  // namespace
}  // namespace wren
