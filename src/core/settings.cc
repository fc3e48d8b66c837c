/*
 * Turns the settings text into a Settings value and back. Loading cuts the text into at most three
 * lines and each line into items, then lays the items over the factory values by position. Saving
 * writes the values in that same order, so the two directions must change together.
 */
#include "core/settings.h"

#include <vector>

#include "platform/files/files.h"

namespace wren {

std::vector<std::string> itemsOfLine(const std::string& line) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && line[i] == ' ') ++i;
    std::string item;
    if (i < n && line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      // A quote that is never closed takes the rest of the line; i then becomes n + 1, which is
      // why the comma search below clamps its start.
      if (close == std::string::npos) close = n;
      item = line.substr(i + 1, close - i - 1);
      i = close + 1;
      // Whatever stands between the closing quote and the next comma is not part of the value.
      std::size_t comma = line.find(',', std::min(i, n));
      i = comma == std::string::npos ? n + 1 : comma + 1;
    } else {
      std::size_t comma = line.find(',', i);
      std::size_t stop = comma == std::string::npos ? n : comma;
      item = line.substr(std::min(i, n), stop - std::min(i, n));
      while (!item.empty() && item.back() == ' ') item.pop_back();
      i = comma == std::string::npos ? n + 1 : comma + 1;
    }
    items.push_back(item);
    // Past n means no comma followed the item. Exactly n means the line ended in a comma, so one
    // more, empty item is due: with "a," n is 2, i becomes 2, and the items are "a" and "".
    if (i > n) break;
  }
  return items;
}

namespace {

std::string quoted(const std::string& v) { return "\"" + v + "\""; }

}  // namespace

Settings parseSettings(const std::string& text) {
  Settings s;
  TextReader reader(text);
  std::array<std::vector<std::string>, 3> lines;
  for (auto& line : lines) {
    if (reader.atEnd()) break;
    line = itemsOfLine(reader.readLine());
  }
  std::string* first[] = {&s.comPort, &s.dialMode, &s.defaultFile, &s.modemString, &s.dialModifier};
  // Surplus items are dropped, and a short or absent line leaves the remaining factory values
  // alone.
  for (std::size_t i = 0; i < 5 && i < lines[0].size(); ++i) *first[i] = lines[0][i];
  for (std::size_t i = 0; i < 6 && i < lines[1].size(); ++i) s.menuTitles[i] = lines[1][i];
  for (std::size_t i = 0; i < 6 && i < lines[2].size(); ++i) s.menuPaths[i] = lines[2][i];
  return s;
}

std::string formatSettings(const Settings& s) {
  std::string out = quoted(s.comPort) + "," + quoted(s.dialMode) + "," + quoted(s.defaultFile) +
                    "," + quoted(s.modemString) + "," + quoted(s.dialModifier) + "\r\n";
  for (const auto* list : {&s.menuTitles, &s.menuPaths}) {
    for (std::size_t i = 0; i < 6; ++i) out += (i ? "," : "") + quoted((*list)[i]);
    out += "\r\n";
  }
  return out;
}

Settings loadSettings() { return parseSettings(readWholeFile(settingsFileName)); }

void saveSettings(const Settings& settings) {
  writeWholeFile(settingsFileName, formatSettings(settings));
}

}  // namespace wren
