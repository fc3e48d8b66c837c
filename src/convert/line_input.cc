#include "convert/line_input.h"

#include "platform/host.h"

namespace wren {

namespace {

// The screen position of character `index` of a line that started at `row`, `col`; the echo
// wraps after column 80, so erasing walks back along the same cells.
void locateIndex(VideoMemory& video, int row, int col, std::size_t index) {
  const std::size_t cell = static_cast<std::size_t>((row - 1) * screenCols + (col - 1)) + index;
  video.locate(static_cast<int>(cell / screenCols) + 1, static_cast<int>(cell % screenCols) + 1);
}

// Takes back the last typed character: its cell goes blank and the cursor stands on it.
void eraseLast(VideoMemory& video, std::string& line, int row, int col) {
  line.pop_back();
  locateIndex(video, row, col, line.size());
  video.print(" ");
  locateIndex(video, row, col, line.size());
}

}  // namespace

std::string readLine(Host& host, std::size_t maxLength) {
  VideoMemory& video = host.video;
  const int row = video.cursor().row;
  const int col = video.cursor().col;
  std::string line;
  for (;;) {
    const Key key = host.waitKey();
    if (key.isExtended()) continue;
    const std::uint8_t c = key.character();
    if (key == keys::enter) {
      video.printControl("\r");
      return line;
    }
    if (key == keys::backspace) {
      if (!line.empty()) eraseLast(video, line, row, col);
    } else if (key == keys::esc) {
      while (!line.empty()) eraseLast(video, line, row, col);
    } else if (c >= 32 && c != 127 && line.size() < maxLength) {
      line.push_back(static_cast<char>(c));
      video.print(line.substr(line.size() - 1));
    }
  }
}

}  // namespace wren
