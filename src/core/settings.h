// The operating parameters and their file WREN.PRM: three lines of quoted, comma-separated
// values, 5 + 6 + 6 of them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace wren {

struct Settings {
  std::string comPort = "1";
  std::string dialMode = "P";
  std::string defaultFile = "WREN.WFL";
  std::string modemString = "ATV1";
  std::string dialModifier;
  std::array<std::string, 6> menuTitles;
  std::array<std::string, 6> menuPaths;

  friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr const char* settingsFileName = "WREN.PRM";

// The items of one line in the sequential-input form: leading spaces skipped, a quoted item
// up to its closing quote, an unquoted one up to the next comma.
std::vector<std::string> itemsOfLine(const std::string& line);

// Reads the values in order; a value that is missing keeps its factory value. A value is a
// quoted text (everything between the quotes, commas included) or an unquoted one (leading
// spaces skipped, up to the next comma or line end).
Settings parseSettings(const std::string& text);
std::string formatSettings(const Settings& settings);

Settings loadSettings();
void saveSettings(const Settings& settings);

}  // namespace wren
