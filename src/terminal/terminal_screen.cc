/*
 * Paints the text area and row 25. Setup and status messages both end in drawStatusLine, which
 * blanks the area, homes the cursor and lays the indicators over the fresh row.
 */
#include "terminal/terminal_screen.h"

#include <string>

#include "platform/host.h"
#include "screen/primitives.h"
#include "terminal/ansi_mode.h"

namespace wren {

void setUpTerminalScreen(Terminal& t) {
  Host& host = t.host;
  host.video.setPages(0, 0);
  setColour(host, 15, 4);
  host.video.setTextView(1, 24);
  host.video.clearScreen();
  drawStatusLine(t);
}

void drawStatusLine(Terminal& t) {
  Host& host = t.host;
  printAt(host, 25, 1, std::string(80, '\xB1'), 9, 4);
  printAt(host, 25, 35, "< Farwire >", 15, 1);
  printAt(host, 25, 69, " Help=Alt-H ", 15, 1);
  setColour(host, 15, 4);
  // The colour is set first, since the blanked cells take the current attribute.
  host.video.scroll(host.video.drawingPage(), 1, 1, 24, 80, 0, host.video.attribute());
  host.video.locate(1, 1);
  drawStatusIndicators(t);
  host.video.locate(1, 1);
}

void drawStatusIndicators(Terminal& t) {
  Host& host = t.host;
  const Cursor at = host.video.cursor();
  // A switch that is off draws nothing here, so its old text stays until the row itself is
  // repainted.
  if (callIsUp(t)) printAt(host, 25, 1, "ON-LINE", 15, 1);
  if (t.printEcho) printAt(host, 25, 15, " PRINT ON  ", 15, 1);
  if (t.logging) printAt(host, 25, 55, " LOG ON  ", 15, 1);
  showAnsiStatus(t);
  setColour(host, 15, 4);
  host.video.locate(at.row, at.col);
}

void writeToTerminal(Terminal& t, std::string_view text) { t.host.video.printControl(text); }

void showStatusMessage(Terminal& t, std::string_view text) {
  Host& host = t.host;
  host.tone(300, 8);
  host.tone(300, 1);
  setColour(host, 31, 5);
  host.pause(0.5);
  host.video.showCursor(false);
  printAt(host, 25, 1, text);
  host.pause(2);
  host.tone(300, 8);
  host.tone(300, 1);
  // This wipes the text area too, so whatever stood there is gone after a message.
  drawStatusLine(t);
  host.video.showCursor(true);
}

}  // namespace wren
