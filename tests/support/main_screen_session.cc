/*
 * Writes the given cards to a file, points the program at it, runs the main screen from a rebuild,
 * and reads the front card's name off the visible page.
 */
#include "support/main_screen_session.h"

#include "session/main_loop.h"
#include "support/card_fixtures.h"

namespace wren::test {

MainScreenSession::MainScreenSession(const std::vector<CardRecord>& cards, const std::string& file) {
  writeCardFile(file, cards);
  program.cardFileName = file;
}

void MainScreenSession::run() {
  Session::run([&] { runMainScreen(program, Next::rebuildMainScreen); });
}

std::string MainScreenSession::front() const {
  std::string s = row(15, 12, 43);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace wren::test
