#include "terminal/outside_command.h"

#include "platform/host.h"
#include "platform/programs/command_interpreter.h"
#include "screen/primitives.h"
#include "terminal/terminal_screen.h"

namespace wren {

SavedTerminalArea saveTerminalArea(Host& host) {
  SavedTerminalArea saved{makeCellImage(2 * 24 * 80), host.video.cursor()};
  getRegion(host, 1, 1, 24, 80, saved.rows);
  return saved;
}

void restoreTerminalArea(Host& host, SavedTerminalArea& saved) {
  putRegion(host, 1, 1, 24, 80, saved.rows);
  setColour(host, 15, 4);
  host.video.locate(saved.cursor.row, saved.cursor.col);
  host.video.showCursor(true);
}

int runOutsideCommand(Terminal& t, const std::string& command, const ChildRun& run) {
  Host& host = t.host;
  setColour(host, 11, 1);
  host.video.scroll(host.video.drawingPage(), 1, 1, 24, 80, 0, host.video.attribute());
  host.video.locate(1, 1);
  host.video.showCursor(false);
  const std::string notice = "Type EXIT To Return To Farwire";
  if (command.empty()) host.video.print(notice);
  // The interpreter goes back to the directory it started the child in, whatever the child
  // did, even when that directory was renamed meanwhile. The child runs on the host's own
  // screen, which shows this one: rows 1 to 24 cleared, the notice, the status line.
  ChildRun child = run;
  child.showScreen = true;
  const int status =
      command.empty() ? runInteractiveShell(host, child) : runCommandLine(host, command, child);
  host.video.setPages(0, 0);
  host.video.setTextView(1, 24);
  drawStatusLine(t);
  return status;
}

}  // namespace wren
