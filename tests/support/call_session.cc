#include "terminal/terminal_session.h"

#include <thread>

#include <gtest/gtest.h>

#include "support/card_fixtures.h"
#include "support/call_session.h"

namespace wren::test {

CallScript& CallScript::key(Key k) {
  items_.emplace_back(k);
  return *this;
}

CallScript& CallScript::text(const std::string& typed) {
  for (char c : typed) items_.emplace_back(Key::character(static_cast<std::uint8_t>(c)));
  return *this;
}

CallScript& CallScript::idle(double seconds) {
  items_.emplace_back(seconds);
  return *this;
}

CallScript& CallScript::then(std::function<void()> action) {
  items_.emplace_back(std::move(action));
  return *this;
}

CallScript& CallScript::remote(const std::string& bytes) {
  then([this, bytes] { modem_.deliver(bytes); });
  // The look for a key finds none, so the program turns to the line next.
  return idle(0.05);
}

CallScript& CallScript::until(std::function<bool()> done, std::string what) {
  items_.emplace_back(Until{std::move(done), std::move(what), std::nullopt});
  return *this;
}

bool CallScript::fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) {
  // Before the simulated clock moves on, all the program sent is answered and the answers
  // stand on its side of the line: the pty hands bytes across a moment after they are
  // written. A key needs no such wait: what it makes the program send is answered later.
  if (!items_.empty() && std::holds_alternative<double>(items_.front()))
    modem_.answerAll();
  else
    modem_.answer();
  for (;;) {
    if (items_.empty()) throw ScriptEnded();
    auto& front = items_.front();
    if (auto* action = std::get_if<std::function<void()>>(&front)) {
      auto run = std::move(*action);
      items_.pop_front();
      run();
      continue;
    }
    if (auto* wait = std::get_if<Until>(&front)) {
      if (!wait->deadline) wait->deadline = after(30);
      if (wait->done()) {
        items_.pop_front();
        continue;
      }
      if (SteadyClock::now() > *wait->deadline) {
        ADD_FAILURE() << "never came: " << wait->what;
        items_.pop_front();
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return false;
    }
    if (auto* k = std::get_if<Key>(&front)) {
      keyboard.type(*k);
      items_.pop_front();
      return true;
    }
    double& rest = std::get<double>(front);
    const double step = std::min(rest, std::max(waitSeconds, 0.05));
    clock.sleep(step);
    rest -= step;
    if (rest <= 1e-9) items_.pop_front();
    return false;
  }
}

CallSession::CallSession(const std::string& note, const std::string& phone) {
  writeCardFile("WREN.WFL", {card("Baker", phone, note)});
  program.cardFileName = "WREN.WFL";
  program.cardFile.open("WREN.WFL");
  program.cardCount = 1;
  program.card = program.cardFile.readCard(1);
  host.keySource = &calls;
}

void CallSession::run() {
  Session::run([&] {
    Key key;
    openTerminal(program, key);
    ended = true;
  });
}

std::string CallSession::sent() {
  modem.answerAll();
  return modem.received();
}

std::string CallSession::noteWithDuplex(char duplex) {
  std::string note = demoNote;
  // Index 30 is the letter after "Duplex=" in demoNote and shifts if the text before it changes
  // length.
  note[30] = duplex;
  return note;
}

BoardCall::BoardCall() { writeWholeFile("WRENDIAL.TXT", board.phoneBookEntry("5551234")); }

}  // namespace wren::test
