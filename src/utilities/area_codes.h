// The area-code lookup: the user's table WRENAREA.TXT listed in a window, scrolled, and
// searched by state and by city.
#pragma once

namespace wren {

struct Program;

inline constexpr const char* areaTableName = "WRENAREA.TXT";

// The Ctrl-R command: the window over the upper 17 rows, or a notice when there is no table.
void showAreaCodes(Program& program);

// The window's list and its keys, until Esc: reads the table, which is not written.
void browseAreaCodes(Program& program);

}  // namespace wren
