#include "core/startup.h"

#include <string_view>

#include "core/modem.h"
#include "core/program.h"
#include "platform/error.h"
#include "platform/files/files.h"
#include "platform/host.h"
#include "platform/line/port_description.h"
#include "platform/serial_line.h"
#include "screen/modem_notice.h"
#include "screen/primitives.h"

namespace wren {

void showMissingSettingsNotice(Program& program) {
  Host& host = program.host;
  host.video.setPages(0, 0);
  setColour(host, 11, 1);
  host.video.clearScreen();
  drawFrame(host, 11, 20, 15, 58);
  printAt(host, 12, 22, "Wrenfold can't find WREN.PRM. Copy");
  printAt(host, 13, 22, "it into this directory, and re-run");
  printAt(host, 14, 22, "Wrenfold.");
  pause(host, 7);
  host.video.clearScreen();
  host.flush();
}

bool isModemAnswer(std::string_view received) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = received.find_first_of("\r\n", start);
    if (end == std::string_view::npos) return false;
    const std::string_view line = received.substr(start, end - start);
    if (line == "OK" || line == "ERROR" || line == "0" || line == "4") return true;
    start = end + 1;
  }
}

void sendModemCommand(Host& host, const std::string& command) {
  // What the modem sends stays waiting for the next reader, as it did while the old program
  // paused; only the bytes that came after this command are looked at.
  const std::size_t before = host.serial.peekWaiting().size();
  // The built-in modem takes a command line whole; the pacing is for a real modem's UART,
  // and would make most of the start-up's time.
  if (host.serial.line() == SerialLine::Line::builtInModem)
    host.serial.write(command);
  else
    sendToModem(host, command);
  // The second each command is given is a modem's time to answer; one that has answered
  // needs no more of it.
  const double start = host.clock.timeOfDay();
  for (;;) {
    const std::string& waiting = host.serial.peekWaiting();
    if (waiting.size() > before && isModemAnswer(std::string_view(waiting).substr(before))) return;
    double elapsed = host.clock.timeOfDay() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= 1) return;
    host.pauseForLine(1 - elapsed);
  }
}

void openModem(Program& program) {
  Host& host = program.host;
  PortDescription description;
  try {
    description = parsePortDescription(cardFilePortDescription(program.settings.comPort));
  } catch (const PlatformError& e) {
    // Only the port can be wrong in the program's own description. Its bare error number
    // would stand on a screen with nothing else on it; the notice of a modem that did not
    // respond says which ports there are and that Ctrl-O changes the setting.
    if (e.number() != err::badFileNameOrNumber) throw;
    int kind = 2;
    showModemNotice(host, kind);
    return;
  }
  host.serial.open(description);
  sendModemCommand(host, "ATZ\r");
  sendModemCommand(host, program.settings.modemString + "\r");
}

bool startUp(Program& program) {
  Host& host = program.host;
  program.currentCard = 1;
  program.cardCount = 0;
  program.keysDisplay = true;
  program.cardFileName = program.settings.defaultFile;

  // Both pages start black: page 0 is cleared while page 2 shows, then the other way round.
  host.video.setPages(0, 2);
  setColour(host, 0, 0);
  host.video.clearScreen();
  host.video.setPages(2, 0);
  host.video.clearScreen();

  // Looked for without creating anything: a missing file must stay missing, and a FIFO or a
  // directory by that name must neither hold the start up nor pass for settings.
  if (regularFileLength(settingsFileName) <= 0) {
    showMissingSettingsNotice(program);
    return false;
  }
  // What a program stopped part-way left in the directory is looked for once the first
  // screen is out (DirectoryUpkeep); only the card file's own leftovers come first, when it
  // is opened.
  program.upkeepDue.leftovers = true;
  program.settings = loadSettings();
  program.cardFileName = program.settings.defaultFile;
  openModem(program);
  return true;
}

}  // namespace wren
