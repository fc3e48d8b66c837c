/*
 * Keeps a copy of the terminal's rows and shows it again over whatever is on screen, and filters
 * received text in place. Capture and redisplay share the caller's store, whose taken flag keeps
 * an empty capture from being shown.
 */
#include "screen/snapshot.h"

#include <algorithm>

#include "platform/host.h"
#include "screen/primitives.h"

namespace wren {

namespace {

constexpr int terminalRows = 24;

CellImage snapshotStatusRow() {
  CellImage row = makeCellImage(2 * screenCols);
  const std::string shade(screenCols, '\xB1');
  writeCells(row, shade, 9, 4, 0);
  writeCells(row, "<Esc> to Return", 15, 1, 6);
  writeCells(row, "< Farwire >", 15, 1, 34);
  writeCells(row, "S", 15, 1, 66);
  // writeCells takes no blinking colour; the six middle letters get their blink bit by hand.
  writeCells(row, "NAPSHO", 15, 1, 67);
  // Attributes sit in the odd bytes, so cell 67 has its own at byte 135; the top bit turns 31 into
  // 159.
  for (int cell = 67; cell < 73; ++cell) row[static_cast<std::size_t>(2 * cell + 1)] |= '\x80';
  writeCells(row, "T", 15, 1, 73);
  return row;
}

}  // namespace

void captureScreen(Host& host, CaptureStore& store) {
  store.captured = makeCellImage(2 * terminalRows * screenCols);
  getRegion(host, 1, 1, terminalRows, screenCols, store.captured);
  store.taken = true;
}

void showCapturedScreen(Host& host, CaptureStore& store) {
  if (!store.taken) return;
  store.saved = makeCellImage(2 * screenRows * screenCols);
  // The saved copy must be taken before the status row and capture cover the screen.
  getRegion(host, 1, 1, screenRows, screenCols, store.saved);
  CellImage status = snapshotStatusRow();
  putRegion(host, screenRows, 1, screenRows, screenCols, status);
  putRegion(host, 1, 1, terminalRows, screenCols, store.captured);
  for (;;) {
    const std::uint8_t byte = readRawKey(host);
    if (byte == 27) break;
    // An extended key's scan code is read away here, or a code of 27 would pass for Esc.
    if (byte == 0) readRawKey(host);
  }
  putRegion(host, 1, 1, screenRows, screenCols, store.saved);
}

void filterTerminalText(Host& host, std::string& text) {
  // The three changes in one pass, since every received byte goes through here.
  std::size_t formFeeds = 0;
  // Writing over the text being read works because each byte read yields at most one written:
  // "a\nb" shrinks to "ab".
  char* out = text.data();
  for (const char c : text) {
    if (c == '\n') continue;
    if (c == '\f') {
      ++formFeeds;
      continue;
    }
    *out++ = c == '\b' ? '\x1d' : c;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  for (std::size_t n = 0; n < formFeeds; ++n) {
    VideoMemory& video = host.video;
    video.scroll(video.drawingPage(), 1, 1, terminalRows, screenCols, 0, video.attribute());
    video.locate(1, 1);
    video.showCursor(true);
  }
}

}  // namespace wren
