/*
 * Checks the two steps from a port's text to a configured terminal line. parsePortDescription
 * fills a PortDescription from text such as COM1:1200,N,8,1, supplying defaults or failing with
 * one error number, and setLineSettings writes such a description into a termios. The steps are
 * tested apart: the last test builds its descriptions by hand and opens no device.
 */
#include "platform/line/port_description.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <string>

#include "platform/error.h"
#include "support/error_of.h"

namespace wren {
namespace {

using test::errorOf;

TEST(PortDescriptionParse, ReadsFieldsDefaultsAndOptions) {
  struct Case {
    const char* text;
    int port, speed;
    char parity;
    int dataBits, stopBits, ctsTimeoutMs;
  };
  // What is left out or empty becomes 300, E, 7, 1 and 1000 ms, so COM1:,,8 changes the data bits
  // alone. A speed of 110 brings two stop bits by default. CS without a number gives a timeout of
  // 0, and so does RS alone, but CS250 after RS still gives 250.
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
  // An empty speed or parity takes its default, but an empty option, as in CS5000,,DS, is refused.
  // CS70000 lies beyond 65535, which the test above accepts.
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
  // Mark and space parity are odd and even parity with CMSPAR added: M has PARODD set, S has it
  // clear.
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
    // CSTOPB is a single bit: set means two stop bits, clear means one.
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == 2) << label;
    // CLOCAL makes the terminal ignore the modem's status lines and CREAD lets bytes in. CRTSCTS
    // must be clear, or the driver would do hardware flow control itself.
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), tcflag_t(CLOCAL | CREAD)) << label;
    // Left on, these would act on received bytes: XON and XOFF would be taken as flow control,
    // returns dropped or turned into line feeds, and the eighth bit stripped.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u) << label;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << label;
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << label;
    // With VMIN and VTIME both 0, a read returns at once with what has come, even if that is
    // nothing.
    EXPECT_EQ(t.c_cc[VMIN], 0) << label;
    EXPECT_EQ(t.c_cc[VTIME], 0) << label;
  }
}

}  // namespace
}  // namespace wren
