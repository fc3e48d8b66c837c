#include "support/modem_peer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/modem.h"
#include "platform/line/serial.h"
#include "support/session.h"

namespace wren {
namespace {

class ScriptedModemTest : public ::testing::Test {
 protected:
  ScriptedModemTest() { test::openCom1(port); }

  // What the program finds after sending a text and letting the modem answer.
  std::string exchange(const std::string& text) {
    port.write(text);
    // The bytes are written before answer() looks, so it finds them without waiting.
    modem.answer();
    return port.readWaiting();
  }

  test::ScriptedModem modem;
  SerialPort port;
};

TEST_F(ScriptedModemTest, AnswersCommandLinesAndRecordsThem) {
  EXPECT_EQ(exchange("ATZ\r"), "\r\nOK\r\n");
  EXPECT_EQ(exchange("ATV1\rAT"), "\r\nOK\r\n");
  // A line is answered once it is complete; lines not starting with AT get nothing.
  EXPECT_EQ(exchange("H0\r"), "\r\nOK\r\n");
  EXPECT_EQ(exchange("hello\r\r"), "");
  EXPECT_EQ(modem.commands(), (std::vector<std::string>{"ATZ", "ATV1", "ATH0"}));
  EXPECT_EQ(modem.received(), "ATZ\rATV1\rATH0\rhello\r\r");
}

TEST_F(ScriptedModemTest, LongestPrefixChoosesTheResultAndConnectGoesOnLine) {
  modem.reply("ATD", "NO CARRIER");
  modem.reply("atdt555", "CONNECT 2400");
  EXPECT_EQ(exchange("ATDP5551234\r"), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(modem.online());
  EXPECT_EQ(exchange("ATDT5551234\rATZ\r"), "\r\nCONNECT 2400\r\n");
  EXPECT_TRUE(modem.online());
  // On line, what the program sends is data for the far side.
  EXPECT_EQ(exchange("ATZ\r"), "");
  EXPECT_EQ(modem.commands().size(), 2u);
  EXPECT_EQ(modem.received(), "ATDP5551234\rATDT5551234\rATZ\rATZ\r");
}

TEST_F(ScriptedModemTest, EchoComesApartFromTheResult) {
  modem.setEcho(true);
  modem.reply("ATD", "BUSY");
  EXPECT_EQ(exchange("ATDT5551234\r"), "ATDT5551234\r");
  modem.answer();
  EXPECT_EQ(port.readWaiting(), "\r\nBUSY\r\n");
  modem.answer();
  EXPECT_EQ(port.readWaiting(), "");
}

TEST(AnsweringKeys, TheProgramFindsTheAnswerAtItsNextKeyPoll) {
  test::Session s;
  test::ScriptedModem modem;
  test::AnsweringKeys keys(modem, s.script);
  s.host.keySource = &keys;
  s.script.idle(1).key(Key::character('x'));
  test::openCom1(s.host.serial);
  sendToModem(s.host, "ATZ\r");
  EXPECT_EQ(s.host.serial.bytesWaiting(), 0);
  s.host.pollKey();
  EXPECT_EQ(s.host.serial.readWaiting(), "\r\nOK\r\n");
  EXPECT_EQ(modem.commands(), (std::vector<std::string>{"ATZ"}));
}

TEST(ModemPeer, NamesItsDeviceOnlyWhileItLives) {
  test::ScopedEnv none("WRENFOLD_COM2", nullptr);
  {
    test::ModemPeer peer(2);
    ASSERT_NE(std::getenv("WRENFOLD_COM2"), nullptr);
    EXPECT_EQ(std::getenv("WRENFOLD_COM2"), peer.devicePath());
  }
  EXPECT_EQ(std::getenv("WRENFOLD_COM2"), nullptr);
}

}  // namespace
}  // namespace wren
