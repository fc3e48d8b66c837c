// The start-up dialogue with the modem: each command waits for the modem's answer, up to a
// second, and what the modem sent stays waiting for the next reader. A modem that never
// answers is in tests/session/main_screen_test.cc (ResetsTheModemThenShowsTheMainScreen).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/settings.h"
#include "core/startup.h"
#include "platform/serial_line.h"
#include "session/main_loop.h"
#include "support/card_fixtures.h"
#include "support/modem_peer.h"
#include "support/session.h"

namespace wren {
namespace {

using test::Session;

TEST(ModemAnswer, OnlyWholeResultLinesEndTheWait) {
  struct Case {
    const char* received;
    bool answer;
  };
  const Case cases[] = {
      {"ATZ\r\r\nOK\r\n", true},  {"\r\nERROR\r\n", true}, {"0\r", true},
      {"ATZ\r4\r", true},         {"ATZ\r", false},        {"\r\nOK", false},
      {"\r\nNO CARRIER\r\n", false}, {"10\r", false},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isModemAnswer(c.received), c.answer) << c.received;
}

void startWith(const std::string& modemString) {
  Settings settings;
  settings.modemString = modemString;
  saveSettings(settings);
  test::writeCardFile("WREN.WFL", test::numberedCards(2));
}

TEST(StartUpDialogue, TheBuiltInModemTakesNoSecondAtAll) {
  Session s;
  startWith("AT&F1E1V1X4");
  test::ScopedEnv builtIn("WRENFOLD_COM1", nullptr);
  const double start = s.host.clock.timeOfDay();
  s.run([&] { startUp(s.program); });
  // Not even the pacing a real modem's UART needs.
  EXPECT_LT(s.host.clock.timeOfDay() - start, 0.02);
  EXPECT_EQ(s.host.serial.readWaiting(), "ATZ\r\r\nOK\r\nAT&F1E1V1X4\r\r\nOK\r\n");
}

// A modem that takes its time is given it; a numeric answer counts as a word does.
TEST(StartUpDialogue, ALateModemIsWaitedForUntilItAnswers) {
  Session s;
  startWith("ATV0");
  test::ModemPeer modem(1);
  std::thread answering([&] {
    if (modem.read(4, 5) != "ATZ\r") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    modem.send("\r\nOK\r\n");
    if (modem.read(5, 5) != "ATV0\r") return;
    modem.send("0\r");
  });
  const double start = s.host.clock.timeOfDay();
  s.run([&] { startUp(s.program); });
  answering.join();
  const double took = s.host.clock.timeOfDay() - start;
  // Late, and well inside the second a command is given, so that a busy machine does not
  // make it later than that second.
  EXPECT_GE(took, 0.2);
  EXPECT_LT(took, 1.5);  // a silent modem takes 2.09
  EXPECT_EQ(s.host.serial.readWaiting(), "\r\nOK\r\n0\r");
}

}  // namespace
}  // namespace wren
