// The place the visible page is shown, as the host's waits see it.
#pragma once

namespace wren {

class VideoMemory;

// Where the visible page is shown: the host terminal in a real run, nothing in tests.
class Display {
 public:
  virtual ~Display() = default;
  virtual void present(const VideoMemory& video) = 0;
  virtual void bell() = 0;
  // Lends the terminal to another program (cooked mode, normal screen, cursor shown) and takes
  // it back; what it shows afterwards is unknown, so the next present() draws everything.
  virtual void handOver() {}
  virtual void takeBack() {}
  // As handOver(), leaving `video`'s visible page drawn on the lent screen, the cursor where
  // the page has it, shown, and the current colour for what the other program writes: a
  // command runs on the screen the program cleared for it.
  virtual void handOverShowing(const VideoMemory&) { handOver(); }
};

}  // namespace wren
