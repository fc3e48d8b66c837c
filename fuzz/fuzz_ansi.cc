// The remote's bytes in ANSI mode, in pieces the input itself chooses: the parser never
// touches row 25 or another page, keeps the cursor in rows 1 to 24, answers only with the
// reports it knows, keeps no more than it was given, and what the renderer then sends the
// host terminal carries none of the controls a remote could use on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/ansi_parser.h"
#include "platform/terminal/renderer.h"

namespace {

bool knownReply(std::string_view r) {
  // ESC[0n, ESC[?1;0c and ESC[row;colR, one after another.
  while (!r.empty()) {
    if (r.substr(0, 4) == "\x1b[0n") {
      r.remove_prefix(4);
    } else if (r.substr(0, 7) == "\x1b[?1;0c") {
      r.remove_prefix(7);
    } else if (r.substr(0, 2) == "\x1b[") {
      const std::size_t end = r.find('R');
      if (end == std::string_view::npos || end > 8) return false;
      r.remove_prefix(end + 1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wren::VideoMemory video;
  video.setTextView(1, wren::ansiRows);
  const wren::Cell marker{'#', 0x1F};
  for (int c = 1; c <= wren::screenCols; ++c) video.at(0, 25, c) = marker;
  video.locate(1, 1);
  wren::AnsiScreen screen(video);
  wren::AnsiParser parser;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t piece = std::min<std::size_t>(data[at] & 0x7f, size - at - 1);
    ++at;
    std::string_view part(reinterpret_cast<const char*>(data + at), piece);
    at += piece;
    while (!part.empty()) {
      wren::AnsiOutput out;
      out.collectText = true;
      const std::size_t taken = parser.feed(part, screen, out);
      if (taken == 0 || taken > part.size()) __builtin_trap();
      if (out.text.size() > taken || !knownReply(out.replies)) __builtin_trap();
      if (out.replies.size() > 8 * taken) __builtin_trap();
      part.remove_prefix(taken);
      const wren::Cursor& cursor = video.cursor();
      if (cursor.row < 1 || cursor.row > wren::ansiRows || cursor.col < 1 ||
          cursor.col > wren::screenCols)
        __builtin_trap();
    }
  }
  for (int c = 1; c <= wren::screenCols; ++c)
    if (video.at(0, 25, c) != marker) __builtin_trap();
  for (int p = 1; p < wren::pageCount; ++p)
    for (const wren::Cell& cell : video.page(p))
      if (cell != wren::Cell{' ', 7}) __builtin_trap();
  wren::TerminalModel model;
  wren::RenderOptions options;
  options.brightBackgrounds = video.brightBackgrounds();
  const std::string frame = renderFrame(model, video.visible(), video.cursor(), options);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const auto b = static_cast<unsigned char>(frame[i]);
    if (b < 32 && b != 27 && b != '\r' && b != '\n' && b != '\b') __builtin_trap();
    if (b == 27 && i + 1 < frame.size() && frame[i + 1] != '[' && frame[i + 1] != '(')
      __builtin_trap();
  }
  return 0;
}
