// Scripted sessions: a fresh program state in a temporary directory, keys from a script,
// the simulated clock, and helpers that read the screen cells.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/program.h"
#include "platform/host.h"
#include "platform/terminal/display.h"

namespace wren::test {

// Raised when the program asks for a key after the script ran out: the session is over.
struct ScriptEnded : std::exception {
  const char* what() const noexcept override { return "script ended"; }
};

class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys& key(Key k);
  ScriptedKeys& text(const std::string& typed);
  // The user does nothing for a while: polls find no key and the clock moves on.
  ScriptedKeys& idle(double seconds);
  bool empty() const { return items_.empty(); }
  bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) override;
  // How many times the program looked for keys: each look is a wake-up of a real program.
  int fetches = 0;

 private:
  std::deque<std::variant<Key, double>> items_;
};

// Keeps every distinct frame the program showed, so a test can tell what stood on the screen
// during a pause even after it was erased again.
class FrameRecorder : public Display {
 public:
  void present(const VideoMemory& video) override;
  void bell() override { ++bells; }
  // Whether any frame showed the text at (row, col).
  bool saw(int row, int col, const std::string& text) const;
  int bells = 0;
  std::vector<Page> frames;
};

// A temporary directory that is the current directory while the object lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

struct Session {
  Session();

  TempDir dir;
  Host host;
  ScriptedKeys script;
  FrameRecorder frames;
  Program program;

  // Text of the visible page's row from column `from` to `to` (inclusive), as CP437 bytes.
  std::string row(int r, int from = 1, int to = 80) const;
  std::string rowOfPage(int page, int r, int from = 1, int to = 80) const;
  std::uint8_t attr(int r, int c) const;
  // Text of a row of a page kept aside (a frame, or the screen before a window opened).
  static std::string rowOf(const Page& page, int r, int from = 1, int to = 80);
  // Every byte the printer was sent so far: the printer writes to "printer.out" in dir.
  std::string printed() const;
  // Runs a procedure until it returns or the script runs out.
  template <typename F>
  void run(F&& f) {
    try {
      f();
    } catch (const ScriptEnded&) {
    }
  }
};

// Writes a settings file with factory values.
void writeFactorySettings();

}  // namespace wren::test
