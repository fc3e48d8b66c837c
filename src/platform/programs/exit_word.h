// The interactive shell is told to "Type EXIT": the word must end it, as exit does, whatever
// the user's shell is. Each shell family is taught the word through the environment and
// start-up files of our own that go on to read the user's, which stay untouched.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wren {

class ExitWord {
 public:
  // Writes the start-up files into a fresh temporary directory; without one (no writable
  // temporary directory) the shell still runs, with exit and Ctrl-D only.
  ExitWord();
  ~ExitWord();
  ExitWord(const ExitWord&) = delete;
  ExitWord& operator=(const ExitWord&) = delete;

  // The variables to add to the shell's environment.
  const std::vector<std::pair<std::string, std::string>>& environment() const { return env_; }

 private:
  std::string dir_;
  std::vector<std::pair<std::string, std::string>> env_;
};

}  // namespace wren
