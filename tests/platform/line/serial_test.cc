#include "platform/line/serial.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/modem.h"
#include "platform/error.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

// The error number a call raises, or 0 when it raises none.
int errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const PlatformError& e) {
    return e.number();
  }
  return 0;
}

TEST(PortDescriptionParse, ReadsFieldsDefaultsAndOptions) {
  struct Case {
    const char* text;
    int port, speed;
    char parity;
    int dataBits, stopBits, ctsTimeoutMs;
  };
  const Case cases[] = {
      {"COM1:1200,N,8,1,CS5000,CD,DS", 1, 1200, 'N', 8, 1, 5000},
      {"COM2:2400,E,7,1,CS5000,CD,DS", 2, 2400, 'E', 7, 1, 5000},
      {"com1:9600,o,8,2", 1, 9600, 'O', 8, 2, 1000},
      {"COM1:", 1, 300, 'E', 7, 1, 1000},
      {"COM2", 2, 300, 'E', 7, 1, 1000},
      {"COM1:110", 1, 110, 'E', 7, 2, 1000},
      {"COM1:75,N,8,1", 1, 75, 'N', 8, 1, 1000},
      // A four-character speed field from a card note keeps its blank.
      {"COM1:300 , N ,8,1,CS0", 1, 300, 'N', 8, 1, 0},
      {"COM1:,,8", 1, 300, 'E', 8, 1, 1000},
      {"COM1:1200,M,5,1,CS", 1, 1200, 'M', 5, 1, 0},
      {"COM1:1200,S,6,1,RS", 1, 1200, 'S', 6, 1, 0},
      {"COM1:1200,N,8,1,RS,CS250", 1, 1200, 'N', 8, 1, 250},
      {"COM2:CS5000", 2, 300, 'E', 7, 1, 5000},
      {"COM1:115200,N,8,1,OP0,RB2048,TB512,BIN,ASC,LF,PE,CD0,DS0,CS65535", 1, 115200, 'N', 8, 1,
       65535},
  };
  for (const Case& c : cases) {
    PortDescription d = parsePortDescription(c.text);
    EXPECT_EQ(d.port, c.port) << c.text;
    EXPECT_EQ(d.speed, c.speed) << c.text;
    EXPECT_EQ(d.parity, c.parity) << c.text;
    EXPECT_EQ(d.dataBits, c.dataBits) << c.text;
    EXPECT_EQ(d.stopBits, c.stopBits) << c.text;
    EXPECT_EQ(d.ctsTimeoutMs, c.ctsTimeoutMs) << c.text;
  }
}

TEST(PortDescriptionParse, RejectsWhatTheLineCannotUse) {
  const char* bad[] = {
      "", "COM3:1200,N,8,1", "COM0:", "COM:1200", "COM12:1200", "LPT1:", "COM1 :1200",
      // Speeds: a card note's label where the number belongs, digits the line cannot run.
      "COM1:BAUD,N,8,1,CS5000,CD,DS", "COM1:1234,N,8,1", "COM1:12OO", "COM1:-1200", "COM1:0",
      "COM1:99999999999999999999999", "COM1:1200.5",
      // Framing.
      "COM1:1200,X,8,1", "COM1:1200,NE,8,1", "COM1:1200,N,4,1", "COM1:1200,N,9,1",
      "COM1:1200,N,8,1.5", "COM1:1200,N,8,3", "COM1:1200,N,8,1,1",
      // Options.
      "COM1:1200,N,8,1,XY", "COM1:1200,N,8,1,CS70000", "COM1:1200,N,8,1,CS5X",
      "COM1:1200,N,8,1,CS5000,2400", "COM1:1200,N,8,1,CS5000,,DS"};
  for (const char* text : bad)
    EXPECT_EQ(errorOf([&] { parsePortDescription(text); }), err::badFileNameOrNumber) << text;
}

TEST(LineSettings, SpeedFramingAndRawBytes) {
  struct Case {
    int speed;
    char parity;
    int dataBits, stopBits;
    speed_t code;
    tcflag_t size, parityFlags;
  };
  const Case cases[] = {
      {2400, 'E', 7, 1, B2400, CS7, PARENB},
      {9600, 'O', 8, 2, B9600, CS8, PARENB | PARODD},
      {1200, 'N', 5, 1, B1200, CS5, 0},
      {300, 'N', 6, 2, B300, CS6, 0},
      {115200, 'M', 8, 1, B115200, CS8, PARENB | PARODD | CMSPAR},
      {75, 'S', 7, 2, B75, CS7, PARENB | CMSPAR},
  };
  for (const Case& c : cases) {
    // Start from every flag set, as a device left by another program might be.
    ::termios t;
    std::memset(&t, 0xff, sizeof t);
    setLineSettings(t, PortDescription{1, c.speed, c.parity, c.dataBits, c.stopBits, 0});
    std::string label = std::to_string(c.speed) + c.parity + std::to_string(c.dataBits);
    EXPECT_EQ(::cfgetispeed(&t), c.code) << label;
    EXPECT_EQ(::cfgetospeed(&t), c.code) << label;
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << label;
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags) << label;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == 2) << label;
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), tcflag_t(CLOCAL | CREAD)) << label;
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u) << label;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << label;
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << label;
    EXPECT_EQ(t.c_cc[VMIN], 0) << label;
    EXPECT_EQ(t.c_cc[VTIME], 0) << label;
  }
}

const std::string cardFileLine = "COM1:1200,N,8,1,CS5000,CD,DS";

class SerialOnPty : public ::testing::Test {
 protected:
  void open(const std::string& description = cardFileLine) {
    port.open(parsePortDescription(description));
  }

  test::ModemPeer peer;
  SerialPort port;
};

TEST_F(SerialOnPty, OpensTheNamedDeviceWithItsLineSettings) {
  open("COM1:2400,N,8,2,CS5000,CD,DS");
  ASSERT_TRUE(port.isOpen());
  EXPECT_EQ(port.deviceName(), peer.devicePath());
  // A pty keeps speed and stop bits; it always frames 8 bits without parity itself.
  ::termios t = peer.lineSettings();
  EXPECT_EQ(::cfgetospeed(&t), speed_t(B2400));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(SerialOnPty, CarriesEveryByteValueBothWays) {
  open();
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  port.write(all);
  EXPECT_EQ(peer.read(all.size()), all);

  EXPECT_EQ(port.bytesWaiting(), 0);
  peer.send(all);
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
  EXPECT_EQ(port.bytesWaiting(), static_cast<int>(whole.size()));
  EXPECT_EQ(port.readWaiting(), whole);
}

TEST_F(SerialOnPty, ReopeningStartsWithAnEmptyBuffer) {
  open();
  peer.send("OK\r\n");
  ASSERT_EQ(port.bytesWaiting(), 4);
  peer.send("more");
  open("COM1:2400,E,7,1,CS5000,CD,DS");
  EXPECT_EQ(port.bytesWaiting(), 0);
  port.write("AT\r");
  EXPECT_EQ(peer.read(3), "AT\r");
}

TEST_F(SerialOnPty, CarrierWhileTheOtherSideIsOpen) {
  open();
  EXPECT_TRUE(port.carrier());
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
  open("COM1:9600,N,8,1,CS100");
  // Nobody reads the modem's side, so the pty fills up and stops taking bytes.
  const std::string flood(8 << 20, 'x');
  EXPECT_EQ(errorOf([&] { port.write(flood); }), err::deviceTimeout);
  EXPECT_TRUE(port.isOpen());
}

TEST(SerialPortClosed, ReadsAndWritesAreBadFileNumber) {
  SerialPort port;
  EXPECT_EQ(errorOf([&] { port.write("ATZ\r"); }), err::badFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { port.bytesWaiting(); }), err::badFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { port.readWaiting(); }), err::badFileNameOrNumber);
  EXPECT_FALSE(port.carrier());
  port.close();
  port.close();
  EXPECT_FALSE(port.isOpen());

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
  const Case cases[] = {{ENOENT, err::deviceUnavailable}, {ENXIO, err::deviceUnavailable},
                        {ENODEV, err::deviceUnavailable}, {ENOTTY, err::deviceUnavailable},
                        {EBUSY, err::deviceUnavailable},  {EACCES, err::permissionDenied},
                        {EPERM, err::permissionDenied},   {EIO, err::deviceIoError}};
  for (const Case& c : cases) EXPECT_EQ(deviceErrorNumber(c.errnoValue), c.error) << c.errnoValue;
}

TEST(SerialPortOpen, WhatEachPortIs) {
  std::string path;
  {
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
  EXPECT_NEAR(s.host.clock.timeOfDay() - start, 0.01 * static_cast<double>(command.size()), 1e-9);
}

TEST(SendToModem, AClosedPortIsAnError) {
  test::Session s;
  EXPECT_EQ(errorOf([&] { sendToModem(s.host, "ATH0\r"); }), err::badFileNameOrNumber);
}

}  // namespace
}  // namespace wren
