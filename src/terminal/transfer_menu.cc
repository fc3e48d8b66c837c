#include "terminal/transfer_menu.h"

#include <sys/wait.h>

#include <optional>

#include "core/program.h"
#include "platform/files/arrivals.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/programs/command_interpreter.h"
#include "platform/line/line_lending.h"
#include "screen/line_input.h"
#include "screen/primitives.h"
#include "terminal/error_line.h"
#include "terminal/outside_command.h"
#include "terminal/remote_output.h"
#include "terminal/terminal_screen.h"
#include "terminal/transfer_ascii.h"
#include "terminal/transfer_programs.h"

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
  if (row < asciiRow || row > zmodemRow) row = xmodem1kRow;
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

// What the files a receiving program left can be trusted for: all of them after success;
// after a failure ZMODEM resumes a file cut short, the others cannot.
ArrivalEnd arrivalEnd(int row, bool succeeded) {
  if (succeeded) return ArrivalEnd::whole;
  return row == zmodemRow ? ArrivalEnd::resumable : ArrivalEnd::cut;
}

// Every file that did not keep the name it came with is told, one at a time.
void reportArrivals(Terminal& t, const std::vector<Arrival>& arrivals) {
  for (const Arrival& arrival : arrivals)
    if (!arrival.saved.empty() && arrival.saved != arrival.offered)
      showErrorLineText(t, "SAVED AS " + arrival.saved);
}

}  // namespace

int transferMenuRow(const std::string& protocolLetter) {
  if (protocolLetter.size() == 1)
    for (int row = asciiRow; row <= zmodemRow; ++row)
      if (entryOf(row).letter == protocolLetter[0]) return row;
  return xmodem1kRow;
}

int runTransferProgram(Terminal& t, const std::string& commandLine, const std::string& directory) {
  LentLine line(t.host.serial);
  ChildRun run;
  run.directory = directory;
  run.environment = {{lentLineVariable, line.name()}};
  run.pathLast = transferProgramDirectory();
  run.supervise = [&line](pid_t child) { return line.relayUntilExit(child); };
  runOutsideCommand(t, commandLine, run);
  line.rethrowFailure();
  return line.status();
}

void openTransferMenu(Terminal& t, TransferDirection direction, const TransferProgramRunner& run) {
  Host& host = t.host;
  SavedTerminalArea saved = saveTerminalArea(host);
  drawMenu(host);

  if (!chooseRow(host, t.transferRow)) {
    restoreTerminalArea(host, saved);
    return;
  }
  const int row = t.transferRow;
  TransferValues values;
  values.duplexWord = t.call.duplex == "H" ? "HALF" : "FULL";
  if (asksFileName(row, direction)) values.fileName = askFileName(host);
  if (asksFileName(row, direction) && values.fileName.empty()) {
    // Enter alone names no file: nothing is run, and the key that ends the message is the
    // call's, as the user meant it.
    restoreTerminalArea(host, saved);
    showErrorLine(t, err::badFileName, ErrorLineKey::leave);
    return;
  }

  // What was typed before (the command that starts the remote's side) reaches it before
  // the transfer does.
  sendAllOutput(t);
  if (row == asciiRow) {
    drawStatusLine(t);
    restoreTerminalArea(host, saved);
    if (direction == TransferDirection::send)
      asciiSend(t, values.fileName);
    else
      asciiReceive(t, values.fileName);
    return;
  }

  values.comPort = t.program.settings.comPort;
  values.speed = t.call.speed;
  int status = 0;
  std::optional<ArrivalDirectory> arrivals;
  try {
    const std::string commandLine = transferCommandLine(row, direction, values);
    if (direction == TransferDirection::receive) {
      arrivals.emplace();
      if (!values.fileName.empty()) arrivals->makeRoomFor(values.fileName);
    }
    status = run(t, commandLine, arrivals ? arrivals->path() : std::string());
  } catch (...) {
    restoreTerminalArea(host, saved);
    // What arrived before the line failed is kept as far as it can be trusted.
    if (arrivals) arrivals->sweep(arrivalEnd(row, false));
    throw;
  }
  restoreTerminalArea(host, saved);
  reportSignal(host, status);
  const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!arrivals) return;
  // A receiver on a full disk says anything or nothing (lrzsz even crashes); the disk tells,
  // looked at before the sweep frees what a cut file took, or our own programs do.
  const bool diskFull =
      !succeeded && (noRoomLeft(arrivals->path()) ||
                     (WIFEXITED(status) && WEXITSTATUS(status) == diskFullStatus));
  reportArrivals(t, arrivals->sweep(arrivalEnd(row, succeeded)));
  if (diskFull) showErrorLine(t, err::diskFull);
}

}  // namespace wren
