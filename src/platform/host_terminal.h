// The host terminal: raw keyboard input, the rendered visible page, and the terminal put
// back as it was on every way out.
#pragma once

#include <string>

#include "platform/host.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace wren {

class HostTerminal : public Display, public KeySource {
 public:
  HostTerminal(int inFd = 0, int outFd = 1);
  ~HostTerminal() override;

  // Raw mode (no signals, flow control or CR translation), the alternate screen, and the
  // handlers that restore the terminal on SIGTERM, SIGHUP, SIGINT and crashing signals.
  void start();
  // Restores the terminal; safe to call more than once.
  void stop();
  // Hands the terminal to another program (cooked mode, main screen) and takes it back,
  // redrawing everything since the other program may have drawn anything.
  void suspend();
  void resume();

  void present(const VideoMemory& video) override;
  void bell() override;
  bool fetch(Keyboard& keyboard, Clock& clock, double waitSeconds) override;

 private:
  int inFd_;
  int outFd_;
  bool started_ = false;
  KeyDecoder decoder_;
  TerminalModel shown_;
  RenderOptions options_;
};

}  // namespace wren
