// The host terminal: raw keyboard input, the rendered visible page, and the terminal put
// back as it was on every way out.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/terminal/display.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/renderer.h"

namespace wren {

class HostTerminal : public Display, public KeySource {
 public:
  HostTerminal(int inFd = 0, int outFd = 1);
  ~HostTerminal() override;
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  // Raw mode (no signals, flow control or CR translation), the alternate screen, and the
  // handlers that restore the terminal on SIGTERM, SIGHUP, SIGINT and crashing signals, and
  // on SIGTSTP before the program stops; after SIGCONT it is taken back and drawn again.
  void start();
  // From now on SIGTERM and SIGHUP end the program as its Quit does: fetch raises
  // EndRequested, for the program to end itself (a second such signal ends it at once).
  void endOnRequest();
  // Restores the terminal; safe to call more than once.
  void stop();
  // Hands the terminal to another program (cooked mode, main screen) and takes it back,
  // redrawing everything since the other program may have drawn anything.
  void suspend();
  void resume();

  // Draws what changed on the visible page in one write; after a resize, everything.
  void present(const VideoMemory& video) override;
  void bell() override;
  void handOver() override { suspend(); }
  void takeBack() override { resume(); }
  // Waits up to waitSeconds in poll() for input or a resize and types the decoded keys.
  // The terminal hanging up (end of input, EIO) restores it and ends the program: exit(1).
  // Raises EndRequested once SIGTERM or SIGHUP asked for the end (endOnRequest).
  bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) override;

 private:
  void enterSession();
  void leaveSession();
  // After the program was stopped and continued: the terminal taken back, all drawn again.
  void takeBackAfterStop();
  // The terminal's size, asked again after a resize.
  void updateSize();
  bool tooSmall();
  // Types the decoded keys, or drops each with the bell while the terminal is too small.
  void deliver(std::vector<Key>& keys, Keyboard& keyboard);
  [[noreturn]] void hangUp();

  int inFd_;
  int outFd_;
  bool started_ = false;
  bool suspended_ = false;
  bool haveTermios_ = false;
  termios saved_{};
  bool console_ = false;
  bool sizeUnknown_ = true;
  std::string restoreText_;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastByte_{};
  TerminalModel shown_;
  RenderOptions options_;
};

}  // namespace wren
