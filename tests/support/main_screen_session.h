// A scripted session on a card file, run from the building of the main screen on.
#pragma once

#include <string>
#include <vector>

#include "cardfile/card_record.h"
#include "support/session.h"

namespace wren::test {

struct MainScreenSession : Session {
  explicit MainScreenSession(const std::vector<CardRecord>& cards,
                             const std::string& file = "WREN.WFL");
  // Runs the main screen until the script runs out (or Quit).
  void run();
  // The front card's name as shown, trailing spaces removed.
  std::string front() const;
};

}  // namespace wren::test
