/*
 * Two keyboard loops that build a line in a local string and return it on Enter; neither has a
 * cancel key. Both take the cursor position on entry as their origin and work out later positions
 * from it and the line's length. The first echoes one cell at a time and caps the line at the
 * screen edge, while the second redraws its whole field and lets the line outgrow it.
 */
#include "screen/line_input.h"

#include <algorithm>

#include "platform/host.h"

namespace wren {

std::string readLine(Host& host, int maxLength, std::string_view refused) {
  std::string line;
  const int row = host.video.cursor().row;
  const int startCol = host.video.cursor().col;
  // The echo stops at the screen edge; what is typed beyond it would wrap onto other fields.
  const int room = std::min(maxLength, 80 - startCol + 1);
  for (;;) {
    Key key = host.waitKey();
    if (key == keys::enter) return line;
    if (key == keys::backspace) {
      if (!line.empty()) {
        line.pop_back();
        host.video.locate(row, startCol + static_cast<int>(line.size()));
        host.video.print(" ");
        host.video.locate(row, startCol + static_cast<int>(line.size()));
      }
      continue;
    }
    if (key.isExtended() || key.character() < 32) continue;
    // Tested before the length, so a refused character sounds its tone even when the line is full.
    if (refused.find(static_cast<char>(key.character())) != std::string_view::npos) {
      host.tone(999, 1);
      continue;
    }
    if (static_cast<int>(line.size()) >= room) continue;
    line += static_cast<char>(key.character());
    host.video.locate(row, startCol + static_cast<int>(line.size()) - 1);
    host.video.print(std::string(1, static_cast<char>(key.character())));
    // Once column 80 is filled the cursor stays on that cell instead of moving to 81.
    host.video.locate(row, std::min(80, startCol + static_cast<int>(line.size())));
  }
}

namespace {

// The field shows the end of the line, leaving its last column for the cursor once full.
void showField(Host& host, int row, int startCol, int width, const std::string& line) {
  // With a width of 10 and 12 characters typed, shown is 9: characters 4 to 12 appear and the
  // tenth column stays blank.
  const std::size_t shown = std::min(line.size(), static_cast<std::size_t>(width - 1));
  std::string cells = line.substr(line.size() - shown);
  cells.resize(static_cast<std::size_t>(width), ' ');
  host.video.locate(row, startCol);
  host.video.print(cells);
  host.video.locate(row, startCol + static_cast<int>(shown));
}

}  // namespace

std::string readLineInField(Host& host, int maxLength, int width, std::string_view refused) {
  std::string line;
  const int row = host.video.cursor().row;
  const int startCol = host.video.cursor().col;
  width = std::clamp(width, 1, 80 - startCol + 1);
  for (;;) {
    Key key = host.waitKey();
    if (key == keys::enter) return line;
    if (key == keys::backspace) {
      if (!line.empty()) line.pop_back();
    } else if (key.isExtended() || key.character() < 32) {
      continue;
    } else if (refused.find(static_cast<char>(key.character())) != std::string_view::npos) {
      host.tone(999, 1);
      continue;
    } else if (static_cast<int>(line.size()) < maxLength) {
      line += static_cast<char>(key.character());
    }
    showField(host, row, startCol, width, line);
  }
}

}  // namespace wren
