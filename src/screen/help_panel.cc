/*
 * Shows or hides a column of key hints by printing the same 19 rows in another colour, chosen by a
 * flag that the caller keeps between calls.
 */
#include "screen/help_panel.h"

#include <array>
#include <string_view>

#include "screen/primitives.h"

namespace wren {

namespace {

constexpr int panelTop = 3;
constexpr int panelCol = 65;

// Rows 3 to 21; bytes 0x19 and 0x18 print as the down and up arrows.
constexpr std::array<std::string_view, 19> panelRows = {
    "\x19\x18 =  Down/Up ",
    "PgDn= \x19/7",
    "/= Menu Bar    ",
    "            ",
    "            ",
    "  Alt-Keys  ",
    "A= Add Card ",
    "C= Create File",
    "D= Dial Number",
    "E= Exit Shell ",
    "F= Find Name",
    "H= Help Toggle",
    "M= Modify Card",
    "N= Search Notes",
    "P= Print Label",
    "Q= Print All",
    "S= Select File",
    "U= Utilities",
    "X= Quit     ",
};

}  // namespace

void toggleHelpPanel(Host& host, int& shown) {
  // Every value other than 1 counts as hidden, so the call then shows the panel and leaves the
  // flag at 1.
  if (shown == 1) {
    setColour(host, 1, 1);
    shown = 0;
  } else {
    setColour(host, 11, 1);
    shown = 1;
  }
  for (std::size_t i = 0; i < panelRows.size(); ++i)
    printAt(host, panelTop + static_cast<int>(i), panelCol, panelRows[i]);
}

}  // namespace wren
