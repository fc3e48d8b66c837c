#include "terminal/transfer_menu.h"

#include <sys/wait.h>

#include "screen/line_input.h"
#include "screen/primitives.h"
#include "terminal/transfer_ascii.h"

namespace wren {

namespace {

struct MenuEntry {
  char letter;
  const char* text;       // at column 35
  const char* highlight;  // at column 34, one blank either side
};

constexpr MenuEntry entries[] = {
    {'A', "ASCII", " ASCII "},
    {'K', "1K XMODEM", " 1K XMODEM "},
    {'C', "XMODEM CRC", " XMODEM CRC "},
    {'I', "IMODEM", " IMODEM "},
    {'G', "YMODEM-G", " YMODEM-G "},
    {'Q', "CIS QUIK B", " CIS QUIK B "},
    {'Y', "YMODEM BATCH", " YMODEM BATCH "},
    {'Z', "ZMODEM", " ZMODEM "},
};

const MenuEntry& entryOf(int row) { return entries[row - asciiRow]; }

// Rows 1 to 24 and the cursor as the terminal had them when the menu opened.
struct SavedTerminal {
  CellImage rows = makeCellImage(24 * 80 * 2);
  Cursor cursor;

  explicit SavedTerminal(Host& host) : cursor(host.video.cursor()) {
    getRegion(host, 1, 1, 24, 80, rows);
  }
  void putBack(Host& host) {
    putRegion(host, 1, 1, 24, 80, rows);
    setColour(host, 15, 4);
    host.video.setCursorShape(cursor.startLine, cursor.stopLine);
    host.video.locate(cursor.row, cursor.col);
    host.video.showCursor(cursor.visible);
  }
};

void drawMenu(Host& host) {
  setColour(host, 15, 4);
  scrollWindow(host, 1, 1, 24, 80, 0, attributeOf(15, 4));
  host.video.showCursor(false);
  drawFrame(host, 1, 17, 12, 62);
  printAt(host, 2, 19, "FILENAME.EXT:");
  for (int row = asciiRow; row <= zmodemRow; ++row) printAt(host, row, 35, entryOf(row).text);
}

// Moves the highlight until Enter (true) or Esc (false); the row stays where it was left.
bool chooseRow(Host& host, int& row) {
  for (;;) {
    printAt(host, row, 34, entryOf(row).highlight, 0, 7);
    const Key key = host.waitKey();
    if (key == keys::enter) return true;
    if (key == keys::esc) return false;
    if (key != keys::down && key != keys::up) continue;
    printAt(host, row, 34, entryOf(row).highlight, 15, 4);
    if (key == keys::down)
      row = row == zmodemRow ? asciiRow : row + 1;
    else
      row = row == asciiRow ? zmodemRow : row - 1;
  }
}

// The name runs from column 34 to the frame's inside edge at column 61.
std::string askFileName(Host& host) {
  setColour(host, 15, 4);
  host.video.locate(2, 34);
  host.video.setCursorShape(7, 7);
  host.video.showCursor(true);
  std::string name = readLine(host, 61 - 34 + 1);
  host.video.showCursor(false);
  return name;
}

// A transfer program that died of a signal tells nothing itself, so the terminal says it on
// the error line's place and waits until the user has read it.
void reportSignal(Host& host, int status) {
  if (!WIFSIGNALED(status)) return;
  const Cursor cursor = host.video.cursor();
  setColour(host, 15, 4);
  printAt(host, 24, 12, std::string(63, ' '));
  printAt(host, 24, 12,
          "TRANSFER PROGRAM STOPPED BY SIGNAL" + printFormat(WTERMSIG(status)) + "- PRESS A KEY");
  host.waitKey();
  printAt(host, 24, 12, std::string(65, ' '));
  host.video.locate(cursor.row, cursor.col);
}

}  // namespace

int transferMenuRow(const std::string& protocolLetter) {
  if (protocolLetter.size() == 1)
    for (int row = asciiRow; row <= zmodemRow; ++row)
      if (entryOf(row).letter == protocolLetter[0]) return row;
  return xmodem1kRow;
}

void openTransferMenu(TransferTerminal& terminal, TransferDirection direction) {
  Host& host = terminal.program.host;
  SavedTerminal saved(host);
  drawMenu(host);

  if (!chooseRow(host, terminal.menuRow)) {
    saved.putBack(host);
    return;
  }
  const int row = terminal.menuRow;
  TransferValues values;
  values.duplexWord = terminal.duplex == "H" ? "HALF" : "FULL";
  if (asksFileName(row, direction)) values.fileName = askFileName(host);

  if (row == asciiRow) {
    if (terminal.drawStatusLine) terminal.drawStatusLine();
    saved.putBack(host);
    if (direction == TransferDirection::send)
      asciiSend(terminal, values.fileName);
    else
      asciiReceive(terminal, values.fileName);
    return;
  }

  values.comPort = terminal.program.settings.comPort;
  values.speed = terminal.speed;
  std::string line;
  try {
    line = transferCommandLine(row, direction, values);
  } catch (...) {
    saved.putBack(host);
    throw;
  }
  int status = 0;
  try {
    if (terminal.runOutsideCommand) status = terminal.runOutsideCommand(line);
  } catch (...) {
    saved.putBack(host);
    throw;
  }
  saved.putBack(host);
  reportSignal(host, status);
}

}  // namespace wren
